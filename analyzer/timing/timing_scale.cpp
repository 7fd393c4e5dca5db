#include "analyzer/timing/timing_scale.h"

#include <algorithm>
#include <array>

namespace jex::analyzer {
namespace {

// The default level's numbers are those of a 2-pixel sample over 620 columns: 309 drawn, a
// page of 150, a re-placed cursor at 155. The others, and narrower plots, keep the same share
// of the window: the cursor half way, a page 10 columns short of half the window.
constexpr std::array<TimingScale, kScaleCount> kScales = {{
    {16, 1}, {8, 1}, {4, 1}, {2, 1}, {1, 1}, {1, 2}, {1, 4}, {1, 8}, {1, 16},
}};

int level_in_range(int level) { return std::clamp(level, kFinestScale, kCoarsestScale); }

int left_x = kPlotLeft;

int page_pixels() { return plot_columns() / 2 - 10; }
int offset_pixels() { return plot_columns() / 2; }

} // namespace

int plot_left() { return left_x; }
int plot_columns() { return 640 - left_x; }
void set_plot_left(int x) { left_x = std::clamp(x, kPlotLeft, 640 - 320); }

TimingScale timing_scale(int level) { return kScales[static_cast<std::size_t>(level_in_range(level))]; }

int scale_span(int level) {
    const TimingScale s = timing_scale(level);
    return plot_columns() / s.pixels * s.samples - 1;
}

int scale_page(int level) {
    const TimingScale s = timing_scale(level);
    return page_pixels() / s.pixels * s.samples;
}

int scale_cursor_offset(int level) {
    const TimingScale s = timing_scale(level);
    return offset_pixels() / s.pixels * s.samples;
}

int scale_cursor_step(int level) { return timing_scale(level).samples; }

int scale_x(int level, int index, int start) {
    const TimingScale s = timing_scale(level);
    const int offset = index - start;
    const int column = offset >= 0 ? offset / s.samples : -((-offset + s.samples - 1) / s.samples);
    return plot_left() + column * s.pixels;
}

int coarsest_useful_scale(int count) {
    int level = kDefaultScale;
    while (level < kCoarsestScale && scale_span(level) + 1 < count) ++level;
    return level;
}

} // namespace jex::analyzer
