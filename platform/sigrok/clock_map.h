#pragma once
// The sample rates a device offers, and which of them the clock menu's internal codes take:
// code 7..3 the device's rate nearest at or below oscillator / 2 .. oscillator / 32.
#include <cstdint>
#include <string>
#include <vector>

namespace jex::sigrok {

// Either a list of rates or a range in steps, as devices describe them.
struct RateList {
    std::vector<std::uint64_t> rates; // ascending
    std::uint64_t low = 0, high = 0, step = 0;
    bool empty() const { return rates.empty() && high == 0; }
};

// What an internal clock code asks for: the oscillator (MHz) divided, in Hz; 0 for the other
// codes.
double internal_clock_target_hz(int code, float oscillator_mhz);
// The rate nearest at or below target_hz (a rate within rounding of it counts as equal); the
// lowest rate when every one is above; 0 for an empty list or a target that is not a number.
std::uint64_t rate_at_or_below(const RateList& rates, double target_hz);
// "20 kHz - 48 MHz (15 rates)", "1 Hz - 1 GHz"; for device lists.
std::string describe_rates(const RateList& rates);
// "24 MHz", "1.5 MHz", "200 kHz".
std::string rate_text(std::uint64_t hz);

} // namespace jex::sigrok
