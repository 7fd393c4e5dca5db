#include <cstdio>
#include <vector>

#include "jexcap/export/capture_note.h"
#include "jexcap/export/export_names.h"
#include "jexcap/export/exporters.h"
#include "platform/zip/zip_archive.h"

namespace jexcap {
namespace {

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
        std::snprintf(line, sizeof line, "probe%d=%s\n", channel + 1, signal_name(channel).c_str());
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

} // namespace

bool export_session(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string& error) {
    std::string reason;
    if (!jex::zip::zip_available(reason)) {
        error = "session files are not available: " + reason;
        return false;
    }
    // The archive is built in memory so that the caller writes it like every other output,
    // deflated as sigrok's tools write theirs.
    if (jex::zip::pack_members({{"version", "2"}, {"metadata", metadata(image, options)},
                                {"logic-1-1", logic_data(image, options)}},
                               out, reason))
        return true;
    error = "cannot build the session archive";
    return false;
}

} // namespace jexcap
