#pragma once
// The time column of the state listing and the time of the timing view's readout: one rule for
// both, so the same sample reads the same in either view.
#include <cstddef>

namespace jex::analyzer {

// Whether the views show times for the current clock: only an internal clock has a period. The
// external clock and a code the clock menu does not offer (from a capture file) show none.
bool views_show_times();

// A distance in clocks as microseconds at the current sample period: the listing's time
// column and the timing view's marker readout both count time this way.
double clocks_to_microseconds(int clocks);

// The time of a buffer index in microseconds, its clock number times sample_period, as an
// 11-character field: "%+11.3f", or "%+11.3e" for a value that would not fit (a period from a
// capture file may be tiny, huge or not a number). buffer holds at least 16 characters.
char* format_sample_time(int index, char* buffer);
constexpr std::size_t kSampleTimeSize = 16;

} // namespace jex::analyzer
