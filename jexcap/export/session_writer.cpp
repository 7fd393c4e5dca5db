#include <cstdio>

#include "jexcap/export/export_names.h"
#include "jexcap/export/exporters.h"

#ifdef JEXCAP_HAVE_LIBZIP
#include <zip.h>
#endif

namespace jexcap {

#ifdef JEXCAP_HAVE_LIBZIP
namespace {

std::string metadata(const CaptureImage& image, const ExportOptions& options) {
    std::string text = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\n";
    char line[96];
    std::snprintf(line, sizeof line, "total probes=%d\n", options.channels);
    text += line;
    const SampleTiming timing = sample_timing(image);
    // Without a known rate the session carries none; viewers then count samples.
    if (timing.kind == ClockKind::internal) {
        std::snprintf(line, sizeof line, "samplerate=%.0f\n", timing.rate_hz);
        text += line;
    }
    text += "total analog=0\n";
    for (int channel = 0; channel < options.channels; ++channel) {
        std::snprintf(line, sizeof line, "probe%d=%s\n", channel + 1, signal_name(channel).c_str());
        text += line;
    }
    std::snprintf(line, sizeof line, "unitsize=%d\n", options.channels / 8);
    text += line;
    return text;
}

std::string logic_data(const CaptureImage& image, const ExportOptions& options) {
    std::string data;
    for (int index = options.range.first; index <= options.range.last; ++index) {
        const std::uint16_t sample = image.samples[static_cast<std::size_t>(index)];
        data += static_cast<char>(sample & 0xFF);
        if (options.channels == 16) data += static_cast<char>(sample >> 8);
    }
    return data;
}

bool add_member(zip_t* archive, const char* name, const std::string& contents) {
    zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
    if (!source) return false;
    if (zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

// The archive is built in memory so that the caller writes it like every other output.
bool read_back(zip_source_t* source, std::string& out) {
    zip_stat_t info;
    if (zip_source_stat(source, &info) != 0 || zip_source_open(source) != 0) return false;
    out.resize(static_cast<std::size_t>(info.size));
    const zip_int64_t n = zip_source_read(source, out.data(), info.size);
    zip_source_close(source);
    return n == static_cast<zip_int64_t>(info.size);
}

} // namespace

bool export_session(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string& error) {
    const std::string version = "2";
    const std::string meta = metadata(image, options);
    const std::string logic = logic_data(image, options);
    zip_error_t zip_error;
    zip_error_init(&zip_error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &zip_error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_TRUNCATE, &zip_error) : nullptr;
    bool ok = false;
    if (archive) {
        zip_source_keep(source); // the written archive outlives zip_close
        const bool added = add_member(archive, "version", version) && add_member(archive, "metadata", meta) &&
                           add_member(archive, "logic-1-1", logic);
        const bool closed = added && zip_close(archive) == 0;
        if (!closed) zip_discard(archive);
        ok = closed && read_back(source, out);
    }
    if (source) zip_source_free(source);
    zip_error_fini(&zip_error);
    if (!ok) error = "cannot build the session archive";
    return ok;
}

#else

bool export_session(const CaptureImage&, const ExportOptions&, std::string&, std::string& error) {
    error = "this jexcap was built without libzip: session files are not available";
    return false;
}

#endif

} // namespace jexcap
