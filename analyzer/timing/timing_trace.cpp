#include "analyzer/timing/timing_trace.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "analyzer/analyzer_state.h"
#include "analyzer/timing/timing_rows.h"
#include "analyzer/timing/timing_scale.h"
#include "platform/graphics/graphics.h"

namespace jex::analyzer {
namespace gfx = jex::graphics;
namespace {

int high_y(int row) { return row_top(row) + 1; }
int low_y(int row) { return row_top(row) + 5; }

// Channel n's trace on row `row`, samples `pixels` wide from x `left` on.
void draw_runs(int n, int row, int pixels, int left, int start, int first, int end) {
    const std::uint16_t mask = static_cast<std::uint16_t>(1u << n);
    for (int i = first; i < end;) {
        const int v = state.samples[static_cast<std::size_t>(i)] & mask;
        int j = i + 1;
        while (j < end && (state.samples[static_cast<std::size_t>(j)] & mask) == v) ++j;
        const int y = v ? high_y(row) : low_y(row);
        gfx::line(left + (i - start) * pixels, y, left + (j - start) * pixels - 1, y);
        i = j;
    }
}

// What the samples of each pixel column hold: bits set in any (ones) and clear in any (zeros).
struct Columns {
    int count;
    std::array<std::uint16_t, kMaxPlotColumns> ones;
    std::array<std::uint16_t, kMaxPlotColumns> zeros;
};
Columns columns;

void gather_columns(int start, int first, int end, int per_column) {
    columns.count = 0;
    for (int i = first; i < end && columns.count < plot_columns();) {
        const int column = (i - start) / per_column;
        const int column_end = std::min(start + (column + 1) * per_column, end);
        std::uint16_t ones = 0, zeros = 0;
        for (; i < column_end; ++i) {
            ones |= state.samples[static_cast<std::size_t>(i)];
            zeros |= static_cast<std::uint16_t>(~state.samples[static_cast<std::size_t>(i)]);
        }
        const auto c = static_cast<std::size_t>(column);
        columns.ones[c] = ones;
        columns.zeros[c] = zeros;
        columns.count = column + 1;
    }
}

// 1 high only, 2 low only, 3 both (a bar from the high to the low level), 0 no sample.
int column_levels(int column, std::uint16_t mask) {
    const auto c = static_cast<std::size_t>(column);
    return (columns.ones[c] & mask ? 1 : 0) | (columns.zeros[c] & mask ? 2 : 0);
}

void draw_column_run(int row, int levels, int from, int to) {
    const int x1 = plot_left() + from, x2 = plot_left() + to;
    if (levels == 1) gfx::line(x1, high_y(row), x2, high_y(row));
    if (levels == 2) gfx::line(x1, low_y(row), x2, low_y(row));
    if (levels == 3) {
        for (int y = high_y(row); y <= low_y(row); ++y) gfx::line(x1, y, x2, y);
    }
}

void draw_column_runs(int n, int row, int first_column) {
    const std::uint16_t mask = static_cast<std::uint16_t>(1u << n);
    for (int k = first_column; k < columns.count;) {
        const int levels = column_levels(k, mask);
        int j = k + 1;
        while (j < columns.count && column_levels(j, mask) == levels) ++j;
        draw_column_run(row, levels, k, j - 1);
        k = j;
    }
}

} // namespace

void draw_traces(int level, int start, int first, int end) {
    const TimingScale scale = timing_scale(level);
    const int per_column = scale.samples;
    if (per_column > 1 && first < end) gather_columns(start, first, end, per_column);
    for (int row = 0; row < timing_rows.count; ++row) {
        const int n = timing_rows.rows[static_cast<std::size_t>(row)].channel;
        if (n < 0 || first >= end) continue;
        if (per_column == 1) draw_runs(n, row, scale.pixels, plot_left(), start, first, end);
        else draw_column_runs(n, row, (first - start) / per_column);
    }
}

} // namespace jex::analyzer
