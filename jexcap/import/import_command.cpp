// jexcap import: a VCD, a session file or a CSV of ours into a capture file, told apart by
// their first bytes, read in one pass through a fixed buffer.
#include "jexcap/import/import_command.h"

#include <unistd.h>

#ifdef JEXCAP_HAVE_LIBZIP
#include <zip.h>
#endif

#include "jexcap/cli.h"
#include "jexcap/import/csv_reader.h"
#include "jexcap/import/import_names.h"
#include "jexcap/import/input_format.h"
#include "jexcap/import/session_reader.h"
#include "jexcap/import/vcd_reader.h"
#include "jexcap/messages.h"
#include "jexcap/output_file.h"

namespace jexcap {
namespace {


void say_notes(const std::string& name, const std::vector<std::string>& notes) {
    for (const std::string& note : notes) report(name + ": " + note);
}

int import_vcd(FileInput& input, const ImportRequest& request, CaptureImage& image) {
    if (!request.has_period) return bad_usage(input.name() + ": a VCD has no sample rate: import needs --period US");
    Sampler sampler({request.period_us, request.has_trigger, request.trigger_us}, image);
    std::vector<std::string> notes;
    std::string error;
    if (!read_vcd(input, sampler, notes, error)) return bad_input(input.name() + ": " + error);
    say_notes(input.name(), notes);
    if (!sampler.result(error)) return bad_input(input.name() + ": " + error);
    return kExitOk;
}

// Rows keep their clock numbers; the period comes from --period, else the time column, else
// the capture is one of an external clock.
int import_csv(FileInput& input, const ImportRequest& request, CaptureImage& image) {
    if (request.has_trigger) return bad_usage("--trigger does not apply to a CSV: its rows keep their clock numbers");
    CsvCapture found;
    std::string error;
    if (!read_csv(input, image, found, error)) return bad_input(input.name() + ": " + error);
    const double period = request.has_period ? request.period_us : found.period_us;
    image.oscillator_mhz = period > 0.0 ? static_cast<float>(2.0 / period) : 40.0f;
    image.clock_code = period > 0.0 ? 7 : 1;
    image.trigger_pattern = image.trigger_mask = 0x00FF;
    image.trigger_clocks = 1;
    return kExitOk;
}

#ifdef JEXCAP_HAVE_LIBZIP
// Without a sample rate in the session (or --period), each of its samples is one clock of an
// external clock.
int sample_session(zip_t* archive, const std::string& name, const ImportRequest& request, CaptureImage& image) {
    SessionInfo info;
    std::string error;
    if (!read_session_metadata(archive, info, error)) return bad_input(name + ": " + error);
    say_notes(name, info.notes);
    const bool rated = info.samplerate_hz > 0.0;
    const double own_period = rated ? 1e6 / info.samplerate_hz : request.has_period ? request.period_us : 1.0;
    Sampler sampler({request.has_period ? request.period_us : own_period, request.has_trigger, request.trigger_us}, image);
    Progress progress("unpacking " + name, 0);
    if (!read_session_samples(archive, info, own_period, sampler, error, &progress)) return bad_input(name + ": " + error);
    if (!sampler.result(error)) return bad_input(name + ": " + error);
    if (!rated && !request.has_period) image.clock_code = 1;
    return kExitOk;
}

int import_session(FileInput& input, const ImportRequest& request, CaptureImage& image) {
    if (!input.seekable())
        return bad_input(input.name() + ": a session file is a zip archive, read from its end: give it as a file, not a pipe");
    const int fd = ::dup(input.fd());
    int code = 0;
    zip_t* archive = fd >= 0 ? zip_fdopen(fd, ZIP_RDONLY, &code) : nullptr;
    if (!archive) {
        if (fd >= 0) ::close(fd);
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return bad_input(input.name() + ": not a readable session file (" + text + ")");
    }
    const int status = sample_session(archive, input.name(), request, image);
    zip_discard(archive);
    return status;
}
#else
int import_session(FileInput& input, const ImportRequest&, CaptureImage&) {
    return bad_input(input.name() + ": this jexcap was built without libzip: session files are not available");
}
#endif

int import_any(FileInput& input, const ImportRequest& request, CaptureImage& image) {
    switch (sniff_format(input)) {
    case InputFormat::vcd: return import_vcd(input, request, image);
    case InputFormat::csv: return import_csv(input, request, image);
    case InputFormat::session: return import_session(input, request, image);
    case InputFormat::empty:
        if (input.failed()) return bad_input(input.error());
        return bad_input(input.name() + ": empty: not a VCD, CSV or session file");
    case InputFormat::unknown: break;
    }
    return bad_input(input.name() + ": not a VCD, CSV or session file: it begins with " + excerpt(first_bytes(input)));
}

} // namespace

int run_import(const std::string& input_path, const std::string& output, const ImportRequest& request) {
    FileInput input(kInputCapacity);
    std::string error;
    if (!input.open(input_path, error)) return bad_input(error);
    static CaptureImage image;
    imported_names() = {};
    if (const int status = import_any(input, request, image); status != kExitOk) return status;
    static jex::capture::FileBytes bytes;
    jex::capture::encode(image, bytes);
    if (!write_output(output, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, error)) return bad_input(error);
    if (!write_imported_names(error)) return bad_input(error);
    return kExitOk;
}

} // namespace jexcap
