// Arbitrary bytes as a session file: the zip archive opened from memory, its metadata read and
// its samples streamed into a capture, as import would, the way a session of ours comes back
// too. Seeds come from .ci/run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jexcap/export/capture_note.h"
#include "jexcap/import/sampler.h"
#include "jexcap/import/session_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string message;
    const jexcap::SessionArchivePtr archive =
        jexcap::open_session_archive(std::string_view(reinterpret_cast<const char*>(data), size), message);
    jexcap::SessionInfo info;
    if (!archive || !jexcap::read_session_metadata(*archive, info, message)) return 0;
    static jexcap::CaptureImage image, assembled;
    jexcap::NoteReader reader;
    jexcap::CaptureNote note;
    if (!info.capture_note.empty() && reader.add(info.capture_note, message) && reader.finish(note, message)) {
        jexcap::ImportOptions options{1.0, false, 0.0};
        options.exact = true;
        options.first_index = note.body.first;
        jexcap::Sampler sampler(options, image);
        if (jexcap::read_session_samples(*archive, info, 1.0, sampler, message) && sampler.result(message))
            jexcap::assemble(note, image, {image.first_valid, image.last_valid}, assembled, message);
        return 0;
    }
    const double period = info.samplerate_hz > 0.0 ? 1e6 / info.samplerate_hz : 1.0;
    jexcap::Sampler sampler({period, false, 0.0}, image);
    if (jexcap::read_session_samples(*archive, info, period, sampler, message)) sampler.result(message);
    return 0;
}
