#pragma once
// Tick marks of a plot's time axis: round steps (1, 2, 5 times a power of ten) in the unit that
// suits the span, or clock numbers when the sample period is not known (external clock).
#include <string>
#include <vector>

namespace jex::plot {

struct Tick {
    double offset; // in samples from the first plotted one (its left edge is 0)
    std::string label;
};

// count samples starting at first; trigger_index is clock 0; period_us 0 counts clocks.
// About one tick per min_spacing pixels of the pixels wide axis.
std::vector<Tick> axis_ticks(int first, int count, int trigger_index, double period_us, int pixels,
                             int min_spacing = 100);

// The round step of at least raw (> 0): 1, 2 or 5 times a power of ten.
double round_step(double raw);

} // namespace jex::plot
