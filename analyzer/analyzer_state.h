#pragma once
// The analyzer's whole state, and the texts and rules derived from it.
#include <array>
#include <cstdint>

namespace jex::analyzer {

constexpr int kSampleCount = 8192;
constexpr std::int16_t kTriggerIndex = 4094; // clock 0

struct AnalyzerState {
    std::uint16_t trigger_pattern;
    std::uint16_t trigger_mask;
    std::int16_t trigger_clocks;
    std::int16_t clock_code;
    float sample_period; // microseconds per sample for an internal clock
    std::int16_t first_valid;
    std::int16_t last_valid;
    std::array<std::uint16_t, kSampleCount> samples;
};

extern AnalyzerState state;

// Start values: trigger all don't care, one clock, oscillator / 2, the ramp i / 2, range 1..8191.
void set_start_values();
void update_sample_period();
// 9 characters and a terminator: "XXXX XXXX", bit 7 first; buffer of at least 10.
char* format_trigger(std::uint16_t pattern, std::uint16_t mask, char* buffer);
// " 20.00 Mhz  0.050 uSec", " EXTERNAL", or " UNKNOWN" for a code the clock menu never offers;
// at most 26 characters whatever the oscillator value.
char* format_clock(std::int16_t code, char* buffer);

// Divisor of an internal clock code, 0 for the others.
float clock_divisor(std::int16_t code);
// The codes the clock menu offers: the internal clocks and the external one. Another code can
// only come from a capture file; it is kept (and saved again) but never selected on the board.
bool clock_is_offered(std::int16_t code);

} // namespace jex::analyzer
