#include <cmath>
#include <cstdio>

#include "jexcap/export/export_names.h"
#include "jexcap/export/exporters.h"

namespace jexcap {
namespace {

struct Unit {
    const char* name;
    std::uint64_t femtoseconds;
};
constexpr Unit kUnits[] = {{"s", 1000000000000000ull}, {"ms", 1000000000000ull}, {"us", 1000000000ull},
                           {"ns", 1000000ull},         {"ps", 1000ull},          {"fs", 1ull}};

// VCD identifiers: one letter per channel; punctuation such as '#' and '$' confuses readers.
char identifier(int channel) { return static_cast<char>('A' + channel); }

void append(std::string& out, const char* format, auto... values) {
    char line[160];
    int n = std::snprintf(line, sizeof line, format, values...);
    if (n > 0) out.append(line, static_cast<std::size_t>(std::min<int>(n, sizeof line - 1)));
}

void append_header(const CaptureImage& image, const ExportOptions& options, const Timescale& scale, ClockKind kind,
                   std::string& out) {
    out += "$version jexcap " JEXCAP_VERSION " $end\n";
    append(out, "$comment capture buffer indices %d to %d, clock code %d $end\n", options.range.first,
           options.range.last, image.clock_code);
    if (kind == ClockKind::external) out += "$comment external clock: one time unit per sample, the real timing is unknown $end\n";
    if (kind == ClockKind::unknown) out += "$comment no known sample rate: one time unit per sample $end\n";
    if (kTriggerIndex >= options.range.first && kTriggerIndex <= options.range.last) {
        const auto at = static_cast<unsigned long long>(kTriggerIndex - options.range.first) * scale.ticks_per_sample;
        append(out, "$comment trigger: buffer index %d (clock 0) at #%llu $end\n", kTriggerIndex, at);
    } else {
        append(out, "$comment trigger: buffer index %d (clock 0) is outside the exported samples $end\n", kTriggerIndex);
    }
    append(out, "$timescale %d %s $end\n", scale.magnitude, scale.unit);
    out += "$scope module jexlogic $end\n";
    for (int channel = 0; channel < options.channels; ++channel)
        append(out, "$var wire 1 %c %s $end\n", identifier(channel), signal_name(channel).c_str());
    out += "$upscope $end\n$enddefinitions $end\n";
}

void append_changes(const CaptureImage& image, const ExportOptions& options, std::uint64_t ticks, std::string& out) {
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
        if (changed == 0) continue;
        append(out, "#%llu\n", static_cast<unsigned long long>(index - options.range.first) * ticks);
        for (int channel = 0; channel < options.channels; ++channel) {
            if (!((changed >> channel) & 1)) continue;
            out += static_cast<char>('0' + ((sample >> channel) & 1));
            out += identifier(channel);
            out += '\n';
        }
    }
    // The last sample lasts one period too.
    const auto count = static_cast<unsigned long long>(options.range.last - options.range.first + 1);
    append(out, "#%llu\n", count * ticks);
}

} // namespace

bool choose_timescale(double period_us, Timescale& scale) {
    const double femtoseconds = std::round(period_us * 1e9);
    if (!(femtoseconds >= 1.0 && femtoseconds <= 1e18)) return false;
    const auto period = static_cast<std::uint64_t>(femtoseconds);
    for (const Unit& unit : kUnits) {
        for (std::uint64_t magnitude : {100ull, 10ull, 1ull}) {
            const std::uint64_t step = unit.femtoseconds * magnitude;
            if (period % step == 0) {
                scale = {static_cast<int>(magnitude), unit.name, period / step};
                return true;
            }
        }
    }
    return false;
}

bool export_vcd(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string& error) {
    const SampleTiming timing = sample_timing(image);
    Timescale scale{1, "us", 1};
    const bool timed = timing.kind == ClockKind::internal;
    if (timed && !choose_timescale(timing.period_us, scale)) {
        error = "the sample period is out of range for VCD";
        return false;
    }
    out.clear();
    out.reserve(static_cast<std::size_t>(options.range.last - options.range.first + 1) * 24 + 2048);
    append_header(image, options, scale, timing.kind, out);
    append_changes(image, options, scale.ticks_per_sample, out);
    return true;
}

} // namespace jexcap
