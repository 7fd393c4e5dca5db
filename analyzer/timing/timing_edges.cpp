#include "analyzer/timing/timing_edges.h"

#include <algorithm>

#include "analyzer/analyzer_state.h"
#include "analyzer/timing/timing_rows.h"
#include "analyzer/timing/timing_scale.h"
#include "analyzer/views/sample_bounds.h"
#include "platform/graphics/graphics.h"

namespace jex::analyzer {
namespace gfx = jex::graphics;
namespace {

bool changes_at(int i, int channel) {
    const unsigned a = state.samples[static_cast<std::size_t>(i - 1)];
    const unsigned b = state.samples[static_cast<std::size_t>(i)];
    return ((a ^ b) >> channel) & 1u;
}

} // namespace

// A change at i compares i with i - 1, so both must lie in the valid range: i runs from
// first + 1 to last.
int next_change(int from, int channel) {
    const int last = bounded_last_valid();
    for (int i = std::max(from + 1, bounded_first_valid() + 1); i <= last; ++i) {
        if (changes_at(i, channel)) return i;
    }
    return -1;
}

int previous_change(int from, int channel) {
    const int first = bounded_first_valid();
    for (int i = std::min(from - 1, bounded_last_valid()); i > first; --i) {
        if (changes_at(i, channel)) return i;
    }
    return -1;
}

// The label sits at (2, top of its row); the box reaches one pixel round it and stays left of
// the traces and clear of the next label.
void toggle_label_highlight(int channel) {
    const int row = channel < 0 ? -1 : row_of_channel(channel);
    if (row < 0) return;
    gfx::setwritemode(gfx::kXorMode);
    const int top = row_top(row) - 1;
    for (int y = top; y < top + 10; ++y) gfx::line(0, y, plot_left() - 2, y);
}

} // namespace jex::analyzer
