/*
 * Paints the whole picture onto a cairo context: background and title first, then the rows, the
 * trigger line over them, and the axis last. Samples are reduced once to levels per pixel column,
 * and the channel traces read that table, while boxes, ticks and the trigger are placed from
 * sample offsets through sample_x. The request must already have been checked and the layout must
 * have its sample area set, because ranges and widths are used here untested. Colour, dash and
 * line width live in the shared context and carry over from one step to the next.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/plot/column_levels.h"
#include "platform/plot/plot_canvas.h"
#include "platform/plot/time_axis.h"

namespace jex::plot {
namespace {

struct Colour {
    double r, g, b;
};
constexpr Colour kInk{0.0, 0.0, 0.0};
constexpr Colour kTrace{0.0, 0.33, 0.62};
constexpr Colour kRowShade{0.95, 0.96, 0.98};
constexpr Colour kTrigger{0.85, 0.1, 0.1};
constexpr Colour kBoxFill{0.86, 0.93, 0.86};
constexpr Colour kBoxEdge{0.2, 0.5, 0.25};

void use(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// x of the left edge of a (possibly fractional) sample offset from the first plotted sample.
double sample_x(const Layout& l, double offset, int count) { return l.plot_x + offset * l.plot_w / count; }

// The end of the run of columns from col on in which the channel keeps one level.
int run_end(const ColumnLevels& levels, int channel, int col, int columns, Level level) {
    int end = col + 1;
    while (end < columns && level_of(levels, end, channel) == level) ++end;
    return end;
}

// One channel: a single stroked path for the levels and the edges between whole-pixel runs,
// and one filled rectangle per run of columns that hold both levels.
void draw_trace(cairo_t* cr, const ColumnLevels& levels, int channel, const Layout& l, int row_top) {
    // A stroke one unit wide centred on a half coordinate fills exactly one pixel row, so the high
    // level lies in row_top + 5 and the low one in row_top + 19.
    const double high = row_top + kHighY + 0.5, low = row_top + kLowY + 0.5;
    bool pen = false;
    double pen_y = 0;
    use(cr, kTrace);
    for (int col = 0; col < l.plot_w;) {
        const Level level = level_of(levels, col, channel);
        const int end = run_end(levels, channel, col, l.plot_w, level);
        if (level == Level::both) {
            // The filled block drawn below takes the place of the line here, so the next steady
            // run starts a new subpath instead of joining across the block.
            pen = false;
        } else {
            const double y = level == Level::high ? high : low;
            if (!pen) {
                cairo_move_to(cr, l.plot_x + col, y);
            } else { // an edge on a column boundary
                // With columns 0 to 9 low and 10 to 19 high, the low line reaches plot_x + 10,
                // goes on to plot_x + 10.5, rises there, and the high line runs to plot_x + 20.
                // The half pixel keeps the upright one column wide.
                cairo_line_to(cr, l.plot_x + col + 0.5, pen_y);
                cairo_line_to(cr, l.plot_x + col + 0.5, y);
            }
            cairo_line_to(cr, l.plot_x + end, y);
            pen = true;
            pen_y = y;
        }
        col = end;
    }
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Stroking has emptied the path, so this second pass collects only rectangles and one fill
    // paints them all. A run over columns 30 to 32 gives a block 3 wide and 15 high, covering the
    // same pixel rows as the two level lines and those between.
    for (int col = 0; col < l.plot_w;) {
        const Level level = level_of(levels, col, channel);
        const int end = run_end(levels, channel, col, l.plot_w, level);
        if (level == Level::both) cairo_rectangle(cr, l.plot_x + col, row_top + kHighY, end - col, kLowY - kHighY + 1);
        col = end;
    }
    cairo_fill(cr);
}

// Removes one whole UTF-8 character: first the continuation bytes (binary 10xxxxxx), then the byte
// that leads them. Cutting between them would hand cairo invalid text.
void pop_character(std::string& text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
}

// The text, cut with an ellipsis until it fits into width; empty when not even one letter does.
std::string fitted(cairo_t* cr, std::string text, double width, double size) {
    if (text_width(cr, text, size, false) <= width) return text;
    // One character goes before the first try, since the full text is known not to fit. A width
    // below zero, as a very narrow box gives, ends with an empty result.
    for (pop_character(text); !text.empty(); pop_character(text)) {
        const std::string cut = text + "\u2026";
        if (text_width(cr, cut, size, false) <= width) return cut;
    }
    return {};
}

void draw_box(Canvas& canvas, const PlotRequest& r, const Layout& l, const AnnotationBox& box, int row_top) {
    cairo_t* cr = canvas.cr;
    const int count = r.last - r.first + 1;
    // Clips the box to the plotted range; one wholly outside it comes out with first > last and is
    // skipped.
    const int first = std::max(box.first, r.first), last = std::min(box.last, r.last);
    if (first > last) return;
    // Box edges are inset so that neighbours do not share a pixel column. With plot_x 50, plot_w
    // 100 and 10 samples, a box over samples 2 to 3 runs from 70.5 to 89.5, and one starting at
    // sample 4 begins at 90.5. The max keeps a box narrower than a pixel visible.
    const double x0 = std::floor(sample_x(l, first - r.first, count)) + 0.5;
    const double x1 = std::max(x0 + 1.0, std::floor(sample_x(l, last + 1 - r.first, count)) - 0.5);
    cairo_rectangle(cr, x0, row_top + 2.5, x1 - x0, kAnnotationHeight - 5);
    use(cr, kBoxFill);
    cairo_fill_preserve(cr);
    use(cr, kBoxEdge);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The 4 taken off leaves two units free at either side of the centred text.
    const std::string text = fitted(cr, box.text, x1 - x0 - 4, kTickSize);
    if (text.empty()) return;
    const double w = text_width(cr, text, kTickSize, false);
    use(cr, kInk);
    put_text(canvas, (x0 + x1 - w) / 2, row_top + 14, text, kTickSize, false);
}

void draw_rows(Canvas& canvas, const PlotRequest& r, const Layout& l) {
    cairo_t* cr = canvas.cr;
    const int count = r.last - r.first + 1;
    // One reduction serves all channels, because each 16-bit entry holds a bit per channel. Column
    // 0 of the result is plot_x in the picture.
    const ColumnLevels levels = reduce_columns(r.samples.subspan(static_cast<std::size_t>(r.first),
                                                                 static_cast<std::size_t>(count)),
                                               l.plot_w);
    int top = l.rows_top, shade = 0;
    for (const Row& row : row_order(r)) {
        if (row.annotation) {
            const AnnotationRow& a = r.annotations[static_cast<std::size_t>(row.index)];
            use(cr, kInk);
            put_text(canvas, 6, top + 14, a.name, kLabelSize, false);
            for (const AnnotationBox& box : a.boxes) draw_box(canvas, r, l, box, top);
            top += kAnnotationHeight;
            continue;
        }
        // Only channel rows advance the counter, so the shading keeps alternating when decoder
        // rows stand between them.
        if (shade++ % 2 == 0) {
            use(cr, kRowShade);
            cairo_rectangle(cr, 0, top, l.width, kRowHeight);
            cairo_fill(cr);
        }
        const int channel = r.channels[static_cast<std::size_t>(row.index)];
        use(cr, kInk);
        put_text(canvas, 6, top + 17, "D" + std::to_string(channel), kLabelSize, false);
        draw_trace(cr, levels, channel, l, top);
        top += kRowHeight;
    }
}

void draw_axis(Canvas& canvas, const PlotRequest& r, const Layout& l) {
    cairo_t* cr = canvas.cr;
    const int count = r.last - r.first + 1;
    const double y = l.rows_bottom + 3.5;
    use(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, l.plot_x, y);
    cairo_line_to(cr, l.plot_x + l.plot_w, y);
    const std::vector<Tick> ticks = axis_ticks(r.first, count, r.trigger_index, r.period_us, l.plot_w);
    for (const Tick& t : ticks) {
        // Ticks snap to a pixel centre to stay sharp, whereas the labels further down use the
        // unrounded position.
        const double x = std::floor(sample_x(l, t.offset, count)) + 0.5;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x, y + 5);
    }
    cairo_stroke(cr);
    // Without a time the labels count clocks: the word stands left of the axis, and a label at
    // the left end starts a gap after it rather than run into it.
    double leftmost = 0.0;
    if (!(r.period_us > 0.0)) {
        constexpr double kGap = 6.0;
        const double w = text_width(cr, "clocks", kTickSize, false);
        const double x = std::max(0.0, l.plot_x - w - kGap);
        put_text(canvas, x, y + 18, "clocks", kTickSize, false);
        leftmost = x + w + kGap;
    }
    for (const Tick& t : ticks) {
        const double w = text_width(cr, t.label, kTickSize, false);
        // Centred on its tick, then moved inside the picture. The inner max keeps the upper bound
        // from falling below the lower one, which std::clamp requires.
        const double x = std::clamp(sample_x(l, t.offset, count) - w / 2, leftmost, std::max(leftmost, l.width - w));
        put_text(canvas, x, y + 18, t.label, kTickSize, false);
    }
}

void draw_trigger(Canvas& canvas, const PlotRequest& r, const Layout& l) {
    // A trigger outside the plotted range gets neither line nor letter.
    if (r.trigger_index < r.first || r.trigger_index > r.last) return;
    cairo_t* cr = canvas.cr;
    const double x = std::floor(sample_x(l, r.trigger_index - r.first, r.last - r.first + 1)) + 0.5;
    use(cr, kTrigger);
    const double dash[] = {4.0, 3.0};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_move_to(cr, x, l.rows_top - 2);
    cairo_line_to(cr, x, l.rows_bottom + 3);
    cairo_stroke(cr);
    // Back to solid lines, or the axis, drawn next on the same context, would be dashed.
    cairo_set_dash(cr, nullptr, 0, 0);
    const double w = text_width(cr, "T", kLabelSize, true);
    put_text(canvas, x - w / 2, l.rows_top - 3, "T", kLabelSize, true);
}

} // namespace

void draw_plot(Canvas& canvas, const PlotRequest& request, const Layout& layout) {
    cairo_t* cr = canvas.cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (!request.title.empty()) {
        use(cr, kInk);
        put_text(canvas, 8, 24, request.title, kTitleSize, true);
    }
    draw_rows(canvas, request, layout);
    draw_trigger(canvas, request, layout);
    draw_axis(canvas, request, layout);
}

} // namespace jex::plot
