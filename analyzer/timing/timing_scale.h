#pragma once
// The timing view's horizontal scales. At a level with one sample per step or more pixels per
// sample, a sample is `pixels` columns wide; below that, one pixel column holds `samples`
// samples. The view opens at kDefaultScale, two pixels per sample.
namespace jex::analyzer {

struct TimingScale {
    int pixels;  // pixel columns of one step
    int samples; // samples of one step; pixels or samples is 1
};

constexpr int kScaleCount = 9;
constexpr int kFinestScale = 0;   // 16 pixels per sample
constexpr int kDefaultScale = 3;  // 2 pixels per sample
constexpr int kCoarsestScale = 8; // 16 samples per column: the whole buffer in one window
constexpr int kPlotLeft = 20;        // x of the first sample with labels of two characters
constexpr int kMaxPlotColumns = 620; // x 20 .. 639

// The traces start right of the labels: x 20 for channel numbers, further right for longer
// channel names and decoder rows (timing_rows.h sets it). Everything below follows it.
int plot_left();
int plot_columns(); // plot_left() .. 639
void set_plot_left(int x);

TimingScale timing_scale(int level);
// The cursor moves over start .. start + span; samples start .. start + span - 1 are drawn.
int scale_span(int level);
int scale_page(int level);          // PgUp, PgDn: about half a window
int scale_cursor_offset(int level); // where a re-placed cursor goes; the centring of a find
int scale_cursor_step(int level);   // Left, Right: one sample, or one pixel column
// x of a sample in the window that begins at start (the left column of a wide sample).
int scale_x(int level, int index, int start);
// The finest level at or below the default whose window holds count samples, so zooming
// out stops once the whole valid range is in view.
int coarsest_useful_scale(int count);

} // namespace jex::analyzer
