/*
 * Writes a capture as VCD text: comments and declarations, the level of every exported channel at
 * tick 0, then only the channels that change. export_vcd chooses the timescale once and passes it
 * to both the header and the changes, so that the declared unit, the trigger's tick and the sample
 * times agree. Ticks count from the first exported sample, not from the trigger.
 */
#include <cstdio>

#include "jexcap/export/capture_note.h"
#include "jexcap/export/export_names.h"
#include "jexcap/export/exporters.h"

namespace jexcap {
namespace {

// VCD identifiers: one letter per channel; punctuation such as '#' and '$' confuses readers.
char identifier(int channel) { return static_cast<char>('A' + channel); }

// Text beyond 159 characters is cut. snprintf returns the length it wanted, not what it stored, so
// without the min a long name would make the append read past the end of line.
void append(std::string& out, const char* format, auto... values) {
    char line[160];
    int n = std::snprintf(line, sizeof line, format, values...);
    if (n > 0) out.append(line, static_cast<std::size_t>(std::min<int>(n, sizeof line - 1)));
}

void append_comments(const CaptureImage& image, const ExportOptions& options, const VcdTimescale& scale, bool timed,
                     std::string& out) {
    append(out, "$comment capture buffer indices %d to %d, clock code %d $end\n", options.range.first,
           options.range.last, image.clock_code);
    if (!timed) {
        out += sample_timing(image).kind == ClockKind::external
                   ? "$comment external clock: one time unit per sample, the real timing is unknown $end\n"
                   : "$comment no known sample rate: one time unit per sample $end\n";
    }
    if (kTriggerIndex >= options.range.first && kTriggerIndex <= options.range.last) {
        // Counted from the first exported sample: with a range from 4090 and the trigger at 4094,
        // this is the tick of sample 4.
        const auto at = static_cast<long long>(vcd_sample_tick(kTriggerIndex - options.range.first, scale));
        append(out, "$comment trigger: buffer index %d (clock 0) at #%lld $end\n", kTriggerIndex, at);
    } else {
        append(out, "$comment trigger: buffer index %d (clock 0) is outside the exported samples $end\n", kTriggerIndex);
    }
    // The settings, for jexcap import to restore the capture whole; other readers skip comments.
    for (const std::string& line : note_lines(image, options.range, options.channels)) out += "$comment " + line + " $end\n";
}

void append_header(const CaptureImage& image, const ExportOptions& options, const VcdTimescale& scale, bool timed,
                   std::string& out) {
    out += "$version jexcap " JEXCAP_VERSION " $end\n";
    append_comments(image, options, scale, timed, out);
    out += "$timescale " + vcd_timescale_text(scale) + " $end\n";
    out += "$scope module jexlogic $end\n";
    for (int channel = 0; channel < options.channels; ++channel)
        append(out, "$var wire 1 %c %s $end\n", identifier(channel), signal_name(channel).c_str());
    out += "$upscope $end\n$enddefinitions $end\n";
}

void append_changes(const CaptureImage& image, const ExportOptions& options, const VcdTimescale& scale, std::string& out) {
    // For 8 channels the high byte is masked off before comparing, so a change only in channels
    // 8..15 writes no time stamp.
    const unsigned channel_mask = options.channels == 8 ? 0xFFu : 0xFFFFu;
    unsigned previous = image.samples[static_cast<std::size_t>(options.range.first)] & channel_mask;
    out += "#0\n";
    for (int channel = 0; channel < options.channels; ++channel) {
        out += static_cast<char>('0' + ((previous >> channel) & 1));
        out += identifier(channel);
        out += '\n';
    }
    for (int index = options.range.first + 1; index <= options.range.last; ++index) {
        const unsigned sample = image.samples[static_cast<std::size_t>(index)] & channel_mask;
        const unsigned changed = sample ^ previous;
        previous = sample;
        // A reader holds each level until the next change, so equal samples need no text.
        if (changed == 0) continue;
        append(out, "#%lld\n", static_cast<long long>(vcd_sample_tick(index - options.range.first, scale)));
        for (int channel = 0; channel < options.channels; ++channel) {
            if (!((changed >> channel) & 1)) continue;
            out += static_cast<char>('0' + ((sample >> channel) & 1));
            out += identifier(channel);
            out += '\n';
        }
    }
    // The last sample lasts one period too.
    append(out, "#%lld\n", static_cast<long long>(vcd_sample_tick(options.range.last - options.range.first + 1, scale)));
}

} // namespace

// 25 MHz stops at 1e8, exactly 4 ticks a sample. 24 MHz divides neither 1e8 nor 1e9, so it ends at
// 1e10 after two finer steps; sample 1 then begins at 416.67, rounded to tick 417.
VcdTimescale vcd_timescale(std::uint64_t rate_hz) {
    if (rate_hz == 0) return {1e6, 1e6};
    std::uint64_t ticks = 1;
    while (ticks < rate_hz) ticks *= 10;
    // The integer division drops the remainder, so the product equals ticks only when a sample is
    // a whole number of ticks.
    for (int finer = 0; finer < 2 && ticks / rate_hz * rate_hz != ticks; ++finer) ticks *= 10;
    return {static_cast<double>(ticks), static_cast<double>(rate_hz)};
}

std::string vcd_timescale_text(const VcdTimescale& scale) {
    static const char* const kUnits[] = {"s", "ms", "us", "ns", "ps", "fs"};
    int decades = 0;
    // The limit of 15 decades keeps unit at 5 or less, the last entry of kUnits.
    for (double t = 1.0; t < scale.ticks_per_second && decades < 15; t *= 10.0) ++decades;
    // 1e10 ticks a second is 10 decades: unit 4 is ps, and the two decades left up to 12 make the
    // magnitude 100, so "100 ps". 1e6 gives unit 2 and "1 us".
    const int unit = (decades + 2) / 3; // the unit whose ticks are no longer than the scale's
    int magnitude = 1;
    for (int d = decades; d < unit * 3; ++d) magnitude *= 10;
    return std::to_string(magnitude) + " " + kUnits[unit];
}

bool export_vcd(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string&) {
    // A rate of 0 means none can be told: the scale becomes one tick a sample, and the header says
    // that the timing is unknown.
    const std::uint64_t rate = peer_rate_hz(image);
    const VcdTimescale scale = vcd_timescale(rate);
    out.clear();
    out.reserve(static_cast<std::size_t>(options.range.last - options.range.first + 1) * 24 + 4096);
    append_header(image, options, scale, rate != 0, out);
    append_changes(image, options, scale, out);
    return true;
}

} // namespace jexcap
