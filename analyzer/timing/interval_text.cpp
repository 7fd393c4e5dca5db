/*
 * Scales a time or frequency into a unit and prints four significant digits. The public formatters
 * convert microseconds to the smallest unit, nanoseconds or hertz, and share format_scaled for the
 * rest.
 */
#include "analyzer/timing/interval_text.h"

#include <cmath>
#include <cstdio>

namespace jex::analyzer {
namespace {

// Units 1000 apart, smallest first. A value that would round to 1000 goes to the next unit.
void format_scaled(double value, const char* const (&units)[4], bool sign, char* buffer, std::size_t size) {
    int unit = 0;
    // The limit is 999.95 because one decimal would round it to 1000.0: 999.96 ns becomes 1.000
    // us. The last unit takes whatever is larger.
    while (unit < 3 && std::fabs(value) >= 999.95) {
        value /= 1000.0;
        ++unit;
    }
    const double magnitude = std::fabs(value);
    // The limits allow for rounding too: 9.9996 gets two decimals and prints 10.00, not 10.000.
    const int decimals = magnitude < 9.9995 ? 3 : magnitude < 99.995 ? 2 : 1;
    std::snprintf(buffer, size, sign ? "%+.*f %s" : "%.*f %s", decimals, value, units[unit]);
}

} // namespace

char* format_interval(double microseconds, char* buffer, std::size_t size) {
    static constexpr const char* kUnits[4] = {"ns", "us", "ms", "s"};
    format_scaled(microseconds * 1000.0, kUnits, true, buffer, size);
    return buffer;
}

char* format_duration(double microseconds, char* buffer, std::size_t size) {
    static constexpr const char* kUnits[4] = {"ns", "us", "ms", "s"};
    format_scaled(microseconds * 1000.0, kUnits, false, buffer, size);
    return buffer;
}

char* format_inverse_frequency(double microseconds, char* buffer, std::size_t size) {
    static constexpr const char* kUnits[4] = {"Hz", "kHz", "MHz", "GHz"};
    if (microseconds == 0.0) {
        std::snprintf(buffer, size, "--- Hz");
        return buffer;
    }
    // 7.75 us gives about 129032 Hz, printed as 129.0 kHz.
    format_scaled(1e6 / std::fabs(microseconds), kUnits, false, buffer, size);
    return buffer;
}

} // namespace jex::analyzer
