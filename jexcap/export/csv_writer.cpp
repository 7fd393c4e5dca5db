#include <cstdio>

#include "analyzer/listing/state_listing.h"
#include "jexcap/export/capture_note.h"
#include "jexcap/export/exporters.h"

namespace jexcap {

// The state listing's columns; like the listing, no time column without a known sample rate.
// The settings follow the rows as comment lines ("; ", as sigrok's CSV tools write comments),
// so that the header stays the first line for every reader of tables.
bool export_csv(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string&) {
    const SampleTiming timing = sample_timing(image);
    const bool timed = timing.kind == ClockKind::internal;
    out = timed ? "clock,time_us,hex,binary\n" : "clock,hex,binary\n";
    out.reserve(static_cast<std::size_t>(options.range.last - options.range.first + 1) * 48);
    for (int index = options.range.first; index <= options.range.last; ++index) {
        const std::uint16_t sample = image.samples[static_cast<std::size_t>(index)];
        const int clock = index - kTriggerIndex;
        char bits[20];
        jex::analyzer::format_binary16(sample, bits);
        char line[96];
        const char* shown_bits = options.channels == 8 ? bits + 10 : bits;
        const unsigned shown = options.channels == 8 ? (sample & 0xFFu) : sample;
        const int digits = options.channels == 8 ? 2 : 4;
        int n = timed ? std::snprintf(line, sizeof line, "%d,%.3f,%0*x,%s\n", clock, clock * timing.period_us, digits, shown,
                                      shown_bits)
                      : std::snprintf(line, sizeof line, "%d,%0*x,%s\n", clock, digits, shown, shown_bits);
        out.append(line, static_cast<std::size_t>(n));
    }
    for (const std::string& note : note_lines(image, options.range, options.channels)) out += "; " + note + "\n";
    return true;
}

} // namespace jexcap
