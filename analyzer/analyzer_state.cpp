#include "analyzer/analyzer_state.h"

#include "analyzer/acquire/source_setup.h"
#include "analyzer/setup/pattern_field.h"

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
// A frequency or period in its usual form when that takes at most 7 characters, else in exponent
// form: an oscillator value from a capture file (tiny, huge, not a number) cannot widen the
// clock text past the 26 characters the acquisition screen's line leaves for it.
void format_clock_value(float value, const char* usual, char (&field)[8]) {
    constexpr int kWidth = 7;
    const double v = value;
    if (std::snprintf(field, sizeof field, usual, v) <= kWidth) return;
    if (std::snprintf(field, sizeof field, "%.1e", v) <= kWidth) return;
    std::snprintf(field, sizeof field, "%.0e", v);
}
} // namespace

bool clock_is_offered(std::int16_t code) { return code == clock_code::EXTERNAL || clock_divisor(code) != 0.0f; }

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
    // A device sets rates of its own for the internal codes; the board divides the oscillator.
    const double device_mhz = source_clock_mhz(code);
    float frequency = device_mhz > 0.0 ? static_cast<float>(device_mhz) : board_config.oscillator_mhz / divisor;
    float period = 1.0f / frequency;
    char frequency_text[8], period_text[8];
    format_clock_value(frequency, "%5.2f", frequency_text);
    format_clock_value(period, "%5.3f", period_text);
    std::snprintf(buffer, kSize, " %s Mhz  %s uSec", frequency_text, period_text);
    return buffer;
}

} // namespace jex::analyzer
