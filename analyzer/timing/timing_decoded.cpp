#include "analyzer/timing/timing_decoded.h"

#include <algorithm>
#include <cstring>

#include "analyzer/timing/timing_rows.h"
#include "analyzer/timing/timing_scale.h"
#include "analyzer/views/decoded_rows.h"
#include "platform/graphics/graphics.h"

namespace jex::analyzer {
namespace gfx = jex::graphics;
namespace {

constexpr int kGlyph = 8;
constexpr int kMargin = 2; // between a box's side and its text
constexpr int kRightEdge = 639, kBottomEdge = 199;

// A box on its row: a line above and below the row's text, the sides where the box ends inside
// the window, the text centred in what shows of the box.
void draw_box(const DecodedBox& box, int row, int level, int start, int right_edge) {
    const int left = scale_x(level, box.first, start);
    const int right = std::max(left, scale_x(level, box.last + 1, start) - 1);
    const int x1 = std::max(left, plot_left()), x2 = std::min(right, right_edge);
    if (x1 > x2) return;
    const int top = row_top(row) - 1, bottom = std::min(row_top(row) + kGlyph, kBottomEdge);
    gfx::line(x1, top, x2, top);
    gfx::line(x1, bottom, x2, bottom);
    if (left >= plot_left()) gfx::line(left, top, left, bottom);
    if (right <= right_edge) gfx::line(right, top, right, bottom);
    const int fit = (x2 - x1 + 1 - 2 * kMargin) / kGlyph;
    const int length = std::min(fit, static_cast<int>(std::strlen(box.text)));
    if (length < 1) return;
    char text[kDecodedTextSize];
    std::memcpy(text, box.text, static_cast<std::size_t>(length));
    text[length] = '\0';
    gfx::outtextxy(x1 + (x2 - x1 + 1 - kGlyph * length) / 2, row_top(row), text);
}

} // namespace

void draw_decoded_rows(int level, int start, int end) {
    int row_of[kMaxDecodedRows];
    std::fill(std::begin(row_of), std::end(row_of), -1);
    for (int r = 0; r < timing_rows.count; ++r) {
        const int d = timing_rows.rows[static_cast<std::size_t>(r)].decoded_row;
        if (d >= 0 && d < kMaxDecodedRows) row_of[d] = r;
    }
    gfx::setwritemode(gfx::kCopyMode);
    const int right_edge = std::min(scale_x(level, end, start) - 1, kRightEdge); // where the traces end
    const int count = decoded_box_count();
    for (int i = 0; i < count; ++i) {
        const DecodedBox& box = decoded_box(i);
        if (box.first >= end) break; // ordered by first sample
        if (box.last < start || box.row < 0 || box.row >= kMaxDecodedRows || row_of[box.row] < 0) continue;
        draw_box(box, row_of[box.row], level, start, right_edge);
    }
}

} // namespace jex::analyzer
