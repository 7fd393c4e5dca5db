#include "analyzer/timing/timing_scale.h"

#include <algorithm>
#include <array>

namespace jex::analyzer {
namespace {

// The default level's numbers are those of a 2-pixel sample: 309 drawn, a page of 150, a
// re-placed cursor at 155. The others keep the same share of the window.
constexpr std::array<TimingScale, kScaleCount> kScales = {{
    {16, 1}, {8, 1}, {4, 1}, {2, 1}, {1, 1}, {1, 2}, {1, 4}, {1, 8}, {1, 16},
}};
constexpr int kPagePixels = 300;
constexpr int kOffsetPixels = 310;

int level_in_range(int level) { return std::clamp(level, kFinestScale, kCoarsestScale); }

} // namespace

TimingScale timing_scale(int level) { return kScales[static_cast<std::size_t>(level_in_range(level))]; }

int scale_span(int level) {
    const TimingScale s = timing_scale(level);
    return kPlotColumns / s.pixels * s.samples - 1;
}

int scale_page(int level) {
    const TimingScale s = timing_scale(level);
    return kPagePixels / s.pixels * s.samples;
}

int scale_cursor_offset(int level) {
    const TimingScale s = timing_scale(level);
    return kOffsetPixels / s.pixels * s.samples;
}

int scale_cursor_step(int level) { return timing_scale(level).samples; }

int scale_x(int level, int index, int start) {
    const TimingScale s = timing_scale(level);
    const int offset = index - start;
    const int column = offset >= 0 ? offset / s.samples : -((-offset + s.samples - 1) / s.samples);
    return kPlotLeft + column * s.pixels;
}

int coarsest_useful_scale(int count) {
    int level = kDefaultScale;
    while (level < kCoarsestScale && scale_span(level) + 1 < count) ++level;
    return level;
}

} // namespace jex::analyzer
