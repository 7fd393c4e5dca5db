#pragma once
// Times and frequencies with four significant digits in the unit that keeps them: the
// marker readout and the pulse measurements of the timing view.
#include <cstddef>

namespace jex::analyzer {

// A signed time in microseconds as "+7.750 us", "-600.0 ns", "+13.11 ms" (s above 999.9 ms).
char* format_interval(double microseconds, char* buffer, std::size_t size);
// A length of time without a sign: "8.680 us".
char* format_duration(double microseconds, char* buffer, std::size_t size);
// The inverse of a time in microseconds as "129.0 kHz", "20.00 MHz"; "--- Hz" for no time.
char* format_inverse_frequency(double microseconds, char* buffer, std::size_t size);

} // namespace jex::analyzer
