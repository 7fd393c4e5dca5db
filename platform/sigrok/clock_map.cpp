/*
 * Turns a clock code into a target frequency, picks the device rate for it, and formats rates as
 * text. A RateList with entries in its vector is treated as a list, otherwise as a stepped range,
 * and both forms share one rule: take the nearest rate if it equals the target within rounding,
 * else the highest not above it.
 */
#include "platform/sigrok/clock_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace jex::sigrok {
namespace {

// A target computed from a single-precision oscillator (a capture file's, for one) may miss the
// rate it stands for by a few parts in ten million.
constexpr double kRounding = 1e-6;

// The rate of a range nearest to target, or the highest at or below it.
std::uint64_t from_range(const RateList& r, double target, bool nearest) {
    // With low 10, high 100 and step 20, a target of 65 lies 2.75 steps up: nearest gives 70, at
    // or below gives 50. Targets outside the range are held to its ends first, and a step of 0
    // counts as 1 to avoid dividing by zero.
    if (target <= static_cast<double>(r.low)) return r.low;
    if (target >= static_cast<double>(r.high)) return r.high;
    const std::uint64_t step = r.step ? r.step : 1;
    const double steps = (target - static_cast<double>(r.low)) / static_cast<double>(step);
    return r.low + static_cast<std::uint64_t>(nearest ? std::round(steps) : std::floor(steps)) * step;
}

std::uint64_t from_list(const RateList& r, double target, bool nearest) {
    // Starting from the front, the lowest rate of an ascending list, gives the answer when every
    // rate is above the target. On a tie for nearest the strict comparison keeps the lower one.
    std::uint64_t best = r.rates.front();
    for (std::uint64_t rate : r.rates) {
        const double value = static_cast<double>(rate);
        if (nearest ? std::abs(value - target) < std::abs(static_cast<double>(best) - target) : value <= target)
            best = nearest ? rate : std::max(best, rate);
    }
    return best;
}

} // namespace

double internal_clock_target_hz(int code, float oscillator_mhz) {
    if (code < 3 || code > 7) return 0.0;
    const int divisor = 1 << (8 - code); // 7: 2, 6: 4, 5: 8, 4: 16, 3: 32
    return static_cast<double>(oscillator_mhz) * 1e6 / divisor;
}

std::uint64_t rate_at_or_below(const RateList& rates, double target_hz) {
    // Written as !(target > 0) so that NaN is turned away along with zero and negatives.
    if (rates.empty() || !(target_hz > 0.0) || !std::isfinite(target_hz)) return 0;
    auto pick = [&](bool nearest) { return rates.rates.empty() ? from_range(rates, target_hz, nearest) : from_list(rates, target_hz, nearest); };
    const std::uint64_t nearest = pick(true);
    // At 24 MHz the tolerance is 24 Hz: a target of 23,999,999 Hz still takes a 24 MHz rate, where
    // rounding down alone would fall to the next lower one.
    if (std::abs(static_cast<double>(nearest) - target_hz) <= target_hz * kRounding) return nearest;
    return pick(false);
}

std::string rate_text(std::uint64_t hz) {
    struct Unit {
        std::uint64_t size;
        const char* name;
    };
    static constexpr Unit kUnits[] = {{1'000'000'000, "GHz"}, {1'000'000, "MHz"}, {1'000, "kHz"}, {1, "Hz"}};
    for (const Unit& unit : kUnits) {
        // The Hz entry is never skipped, so 0 is handled in the loop too. %g keeps six significant
        // digits: 1,234,567 Hz reads "1.23457 MHz".
        if (hz < unit.size && unit.size != 1) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%g %s", static_cast<double>(hz) / static_cast<double>(unit.size), unit.name);
        return text;
    }
    return "0 Hz";
}

std::string describe_rates(const RateList& rates) {
    if (rates.empty()) return "no sample rates";
    if (rates.rates.empty()) return rate_text(rates.low) + " - " + rate_text(rates.high);
    if (rates.rates.size() == 1) return rate_text(rates.rates.front());
    return rate_text(rates.rates.front()) + " - " + rate_text(rates.rates.back()) + " (" +
           std::to_string(rates.rates.size()) + " rates)";
}

} // namespace jex::sigrok
