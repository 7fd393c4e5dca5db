#include "analyzer/analyzer_state.h"

#include "analyzer/pattern_field.h"

#include <cstdio>

#include "board/board_config.h"
#include "board/registers.h"

namespace jex::analyzer {

AnalyzerState state{};

namespace {
struct ClockDivisor {
    std::int16_t code;
    float divisor;
};
constexpr std::array<ClockDivisor, 5> kDivisors = {{
    {clock_code::DIV2, 2.0f},
    {clock_code::DIV4, 4.0f},
    {clock_code::DIV8, 8.0f},
    {clock_code::DIV16, 16.0f},
    {clock_code::DIV32, 32.0f},
}};
} // namespace

float clock_divisor(std::int16_t code) {
    for (const auto& entry : kDivisors)
        if (entry.code == code) return entry.divisor;
    return 0.0f;
}

void set_start_values() {
    state.trigger_mask = state.trigger_pattern = 0x00FF;
    state.trigger_clocks = 1;
    state.clock_code = clock_code::DIV2;
    for (int i = 0; i < kSampleCount; ++i) state.samples[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i / 2);
    state.first_valid = 1;
    state.last_valid = 8191;
}

void update_sample_period() {
    state.sample_period = 1.0f / board_config.oscillator_mhz;
    float divisor = clock_divisor(state.clock_code);
    if (divisor != 0.0f) state.sample_period = state.sample_period * divisor;
}

char* format_trigger(std::uint16_t pattern, std::uint16_t mask, char* buffer) {
    return format_pattern_field(pattern, mask, 8, buffer);
}

char* format_clock(std::int16_t code, char* buffer) {
    // Callers hand in 40 characters.
    constexpr std::size_t kSize = 40;
    if (code == clock_code::EXTERNAL) {
        std::snprintf(buffer, kSize, " EXTERNAL");
        return buffer;
    }
    float divisor = clock_divisor(code);
    if (divisor == 0.0f) {
        std::snprintf(buffer, kSize, " UNKNOWN");
        return buffer;
    }
    float frequency = board_config.oscillator_mhz / divisor;
    float period = 1.0f / frequency;
    std::snprintf(buffer, kSize, " %5.2f Mhz  %5.3f uSec", static_cast<double>(frequency), static_cast<double>(period));
    return buffer;
}

} // namespace jex::analyzer
