#include "jexcap/vcd_import.h"

#include <algorithm>
#include <cmath>

namespace jexcap {
namespace {

// The file's time units at time_us, whole; a time that falls on a unit (up to rounding)
// counts as that unit, so a sample taken exactly at a change sees it.
double ticks_at(double time_us, double tick_us) {
    const double ticks = time_us / tick_us;
    return std::floor(ticks + 1e-6 * std::max(1.0, std::fabs(ticks)));
}

// The word in force at tick t: the last change at or before it.
std::uint16_t word_at(const VcdDump& dump, double t) {
    auto after = std::upper_bound(dump.times.begin(), dump.times.end(), t,
                                  [](double value, std::uint64_t time) { return value < static_cast<double>(time); });
    return dump.words[static_cast<std::size_t>(after - dump.times.begin() - 1)];
}

} // namespace

bool sample_dump(const VcdDump& dump, const ImportOptions& options, CaptureImage& image, std::string& error) {
    const double start = static_cast<double>(dump.times.front());
    const double end = static_cast<double>(dump.times.back());
    const double trigger_us = options.has_trigger ? options.trigger_us : start * dump.tick_us + kTriggerIndex * options.period_us;
    image = CaptureImage{};
    image.oscillator_mhz = static_cast<float>(2.0 / options.period_us);
    image.clock_code = 7;
    image.trigger_pattern = image.trigger_mask = 0x00FF;
    image.trigger_clocks = 1;
    int first = -1, last = -1;
    for (int index = 0; index < static_cast<int>(jex::capture::kSampleCount); ++index) {
        const double t = ticks_at(trigger_us + (index - kTriggerIndex) * options.period_us, dump.tick_us);
        // A dump of one instant covers one sample.
        const bool inside = t >= start && (t < end || (start == end && t == start));
        if (!inside) continue;
        image.samples[static_cast<std::size_t>(index)] = word_at(dump, t);
        if (first < 0) first = index;
        last = index;
    }
    if (first < 0) {
        error = "no sample falls within the dump's time span; check --period and --trigger";
        return false;
    }
    image.first_valid = static_cast<std::int16_t>(first);
    image.last_valid = static_cast<std::int16_t>(last);
    return true;
}

} // namespace jexcap
