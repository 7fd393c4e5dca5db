#include <cstdio>
#include <vector>

#include "jexcap/export/capture_note.h"
#include "jexcap/export/exporters.h"

#ifdef JEXCAP_HAVE_LIBZIP
#include <zip.h>
#endif

namespace jexcap {
namespace {

struct Member {
    const char* name;
    const std::string& contents;
};

std::string metadata(const CaptureImage& image, const ExportOptions& options) {
    std::string text = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\n";
    char line[96];
    std::snprintf(line, sizeof line, "total probes=%d\n", options.channels);
    text += line;
    // Without a rate a peer can be told, the session carries none; viewers then count samples.
    if (const std::uint64_t rate = peer_rate_hz(image); rate != 0) {
        std::snprintf(line, sizeof line, "samplerate=%llu\n", static_cast<unsigned long long>(rate));
        text += line;
    }
    text += "total analog=0\n";
    for (int channel = 0; channel < options.channels; ++channel) {
        std::snprintf(line, sizeof line, "probe%d=D%d\n", channel + 1, channel);
        text += line;
    }
    std::snprintf(line, sizeof line, "unitsize=%d\n", options.channels / 8);
    text += line;
    // The settings, for jexcap import to restore the capture whole; sigrok's tools pass over a
    // key they do not know.
    std::string words;
    for (const std::string& note : note_lines(image, options.range, options.channels)) words += note.substr(kNoteTag.size());
    text += "jexlogic capture=" + words.substr(1) + "\n";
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

#ifdef JEXCAP_HAVE_LIBZIP
constexpr bool kWithLibzip = true;

// Every call into libzip of the writer is in the three functions below.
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

// A zip of the members, in their order, deflated as sigrok's tools write them.
bool pack_members(const std::vector<Member>& members, std::string& out) {
    zip_error_t zip_error;
    zip_error_init(&zip_error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &zip_error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_TRUNCATE, &zip_error) : nullptr;
    bool ok = false;
    if (archive) {
        zip_source_keep(source); // the written archive outlives zip_close
        bool added = true;
        for (const Member& m : members) added = added && add_member(archive, m.name, m.contents);
        const bool closed = added && zip_close(archive) == 0;
        if (!closed) zip_discard(archive);
        ok = closed && read_back(source, out);
    }
    if (source) zip_source_free(source);
    zip_error_fini(&zip_error);
    return ok;
}
#else
constexpr bool kWithLibzip = false;
bool pack_members(const std::vector<Member>&, std::string&) { return false; }
#endif

} // namespace

bool export_session(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string& error) {
    if (!kWithLibzip) {
        error = "this jexcap was built without libzip: session files are not available";
        return false;
    }
    const std::string version = "2", meta = metadata(image, options), logic = logic_data(image, options);
    if (pack_members({{"version", version}, {"metadata", meta}, {"logic-1-1", logic}}, out)) return true;
    error = "cannot build the session archive";
    return false;
}

} // namespace jexcap
