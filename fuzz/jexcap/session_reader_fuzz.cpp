// Arbitrary bytes as a session file: the zip archive opened from memory, its metadata read and
// its samples streamed into a capture, as import would. Seeds come from .ci/run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "jexcap/import/sampler.h"
#include "jexcap/import/session_reader.h"

#ifdef JEXCAP_HAVE_LIBZIP
#include <zip.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        if (source) zip_source_free(source);
        zip_error_fini(&error);
        return 0;
    }
    jexcap::SessionInfo info;
    std::string message;
    if (jexcap::read_session_metadata(archive, info, message)) {
        static jexcap::CaptureImage image;
        const double period = info.samplerate_hz > 0.0 ? 1e6 / info.samplerate_hz : 1.0;
        jexcap::Sampler sampler({period, false, 0.0}, image);
        if (jexcap::read_session_samples(archive, info, period, sampler, message)) sampler.result(message);
    }
    zip_discard(archive);
    zip_error_fini(&error);
    return 0;
}
#else
// Built without libzip: there is no session reader to try.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
#endif
