/*
 * Decides where rows and columns go and wraps cairo's text calls. make_layout needs only the
 * request, so its size can be used to create the surface; fit_label_column then measures names on
 * a context and fills in the horizontal fields left at zero. Heights and drawing both follow
 * row_order, which keeps them in step.
 */
#include <algorithm>

#include "platform/plot/plot_canvas.h"
#include "platform/plot/plot_fonts.h"

namespace jex::plot {

std::vector<Row> row_order(const PlotRequest& request) {
    std::vector<Row> rows;
    std::vector<bool> placed(request.annotations.size(), false);
    for (std::size_t c = 0; c < request.channels.size(); ++c) {
        rows.push_back({false, static_cast<int>(c)});
        // A decoder row goes under the channel it names, once, at that channel's first row.
        for (std::size_t a = 0; a < request.annotations.size(); ++a) {
            if (placed[a] || request.annotations[a].below_channel != request.channels[c]) continue;
            rows.push_back({true, static_cast<int>(a)});
            placed[a] = true;
        }
    }
    // Decoder rows whose channel is not plotted still appear, after the last channel.
    for (std::size_t a = 0; a < request.annotations.size(); ++a)
        if (!placed[a]) rows.push_back({true, static_cast<int>(a)});
    return rows;
}

Layout make_layout(const PlotRequest& request) {
    Layout l{};
    l.width = request.width;
    l.title_height = request.title.empty() ? 0 : 30;
    // Without a title, two channels and one decoder row give rows_top 20, rows_bottom 92 and
    // height 122.
    l.rows_top = 6 + l.title_height + kMarkerBand;
    int rows = 0;
    for (const Row& r : row_order(request)) rows += r.annotation ? kAnnotationHeight : kRowHeight;
    l.rows_bottom = l.rows_top + rows;
    l.height = l.rows_bottom + kAxisHeight;
    return l;
}

// The name column is as wide as the longest name, within a third of the picture.
void fit_label_column(cairo_t* cr, const PlotRequest& request, Layout& l) {
    double widest = text_width(cr, "D15", kLabelSize, false);
    for (const AnnotationRow& a : request.annotations) widest = std::max(widest, text_width(cr, a.name, kLabelSize, false));
    // std::clamp needs 40 <= width / 3, which the minimum width of 200 ensures (66). Even then the
    // sample area keeps 200 - 66 - 12 = 122 columns.
    l.label_width = std::clamp(static_cast<int>(widest) + 18, 40, l.width / 3);
    l.plot_x = l.label_width;
    l.plot_w = l.width - l.plot_x - kRightMargin;
}

void set_font(cairo_t* cr, double size, bool bold) {
    use_text_face(cr, bold);
    cairo_set_font_size(cr, size);
}

// Measuring also leaves this font set on the context.
double text_width(cairo_t* cr, const std::string& text, double size, bool bold) {
    set_font(cr, size, bold);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

void put_text(Canvas& canvas, double x, double y, const std::string& text, double size, bool bold) {
    set_font(canvas.cr, size, bold);
    cairo_move_to(canvas.cr, x, y);
    cairo_show_text(canvas.cr, text.c_str());
    // Recorded at the same baseline, for the SVG text layer.
    canvas.texts.push_back({x, y, size, bold, text});
}

} // namespace jex::plot
