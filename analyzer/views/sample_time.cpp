/*
 * Turns a buffer index into microseconds from the trigger, negative before it, as fixed-width
 * text.
 */
#include "analyzer/views/sample_time.h"

#include <cstdio>

#include "analyzer/analyzer_state.h"

namespace jex::analyzer {

bool views_show_times() { return clock_divisor(state.clock_code) != 0.0f; }

double clocks_to_microseconds(int clocks) {
    return static_cast<double>(clocks) * static_cast<double>(state.sample_period);
}

char* format_sample_time(int index, char* buffer) {
    constexpr int kWidth = 11;
    const double time = clocks_to_microseconds(index - kTriggerIndex);
    // snprintf returns the length the whole text needs, even when cut short: 12345678.5 needs 13
    // characters, so it is rewritten as +1.235e+07.
    if (std::snprintf(buffer, kSampleTimeSize, "%+11.3f", time) > kWidth) std::snprintf(buffer, kSampleTimeSize, "%+11.3e", time);
    return buffer;
}

} // namespace jex::analyzer
