/*
 * Picks a round step from the span and the pixel width, then walks the whole multiples of that
 * step inside the plotted range. Values count from the trigger, so ticks stay aligned to it
 * wherever the plot begins. Each value is turned back into a sample offset for its position, and
 * the step also decides the unit and decimals of the label.
 */
#include "platform/plot/time_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace jex::plot {
namespace {

struct Unit {
    double us; // microseconds in one unit
    const char* name;
};

// The unit the step is written in: the largest in which the step is at least 1.
Unit unit_for(double step_us) {
    constexpr Unit kUnits[] = {{1e6, "s"}, {1e3, "ms"}, {1.0, "\u00b5s"}, {1e-3, "ns"}};
    // Largest unit first; the factor lets a step that rounding left just under 1 ms still count as
    // 1 ms.
    for (const Unit& u : kUnits)
        if (step_us >= u.us * 0.999999) return u;
    return kUnits[3];
}

std::string time_label(double value_us, double step_us) {
    const Unit unit = unit_for(step_us);
    const double step = step_us / unit.us;
    // A step of 0.5 ns gives ceil(0.301) = 1 decimal; 20 gives a negative number, clamped to 0.
    const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
    const double value = value_us / unit.us;
    char text[48];
    if (std::fabs(value) < step * 1e-6)
        std::snprintf(text, sizeof text, "0");
    else
        std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit.name);
    return text;
}

} // namespace

double round_step(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // For raw 125 the power is 100: 100 is too small, so 200 is returned.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw * 0.999999) return m * power;
    return 10.0 * power;
}

std::vector<Tick> axis_ticks(int first, int count, int trigger_index, double period_us, int pixels,
                             int min_spacing) {
    std::vector<Tick> ticks;
    if (count <= 0 || pixels <= 0) return ticks;
    // Written as a negation so that NaN also selects clock numbers.
    const bool clocks = !(period_us > 0.0) || !std::isfinite(period_us);
    const double per_sample = clocks ? 1.0 : period_us;
    const double start = (first - trigger_index) * per_sample; // value at the left edge
    const double span = count * per_sample;
    const int wanted = std::max(2, pixels / std::max(1, min_spacing));
    double step = round_step(span / wanted);
    // Clock labels have no decimals, so a step below 1 would repeat numbers.
    if (clocks) step = std::max(step, 1.0);
    const double k0 = std::ceil(start / step - 1e-9), k1 = std::floor((start + span) / step + 1e-9);
    for (double k = k0; k <= k1 && ticks.size() < 1000; k += 1.0) {
        const double value = k * step;
        const double offset = (value - start) / per_sample;
        // The tolerances in k0 and k1 can admit a multiple just outside the range.
        if (offset < 0.0 || offset > count) continue;
        if (clocks) {
            char text[32];
            std::snprintf(text, sizeof text, "%.0f", value + 0.0); // + 0.0: clock 0 is "0", not "-0"
            ticks.push_back({offset, text});
        } else {
            ticks.push_back({offset, time_label(value, step)});
        }
    }
    return ticks;
}

} // namespace jex::plot
