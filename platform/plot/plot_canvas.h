#pragma once
// What the drawing code of a plot shares: the cairo context and the texts it has drawn, which
// the SVG output also carries as text elements.
#include <string>
#include <vector>

#include <cairo.h>

#include "platform/plot/plot.h"

namespace jex::plot {

struct TextItem {
    double x, y; // left end of the baseline
    double size;
    bool bold;
    std::string text;
};

struct Canvas {
    cairo_t* cr;
    std::vector<TextItem> texts;
};

// The picture's rows and columns, fixed before anything is drawn.
struct Layout {
    int width, height;
    int title_height;   // 0 without a title
    int label_width;    // left column of channel and decoder names
    int plot_x, plot_w; // the sample area: columns plot_x .. plot_x + plot_w - 1
    int rows_top;       // first channel row
    int rows_bottom;    // below the last row: the time axis starts here
};

constexpr int kRowHeight = 26;        // a channel row
constexpr int kAnnotationHeight = 20; // a decoder row
constexpr int kHighY = 5, kLowY = 19; // the two levels, from a channel row's top
constexpr int kMarkerBand = 14;       // above the rows: the trigger's "T"
constexpr int kAxisHeight = 30;
constexpr int kRightMargin = 12;
constexpr double kLabelSize = 12.0, kTickSize = 11.0, kTitleSize = 15.0;

// The rows in drawing order: a channel (index into request.channels) or a decoder row.
struct Row {
    bool annotation;
    int index; // channel position or annotation row
};
std::vector<Row> row_order(const PlotRequest& request);
Layout make_layout(const PlotRequest& request);
// Sets label_width and the sample area once text can be measured.
void fit_label_column(cairo_t* cr, const PlotRequest& request, Layout& layout);

void set_font(cairo_t* cr, double size, bool bold);
double text_width(cairo_t* cr, const std::string& text, double size, bool bold);
void put_text(Canvas& canvas, double x, double y, const std::string& text, double size, bool bold);

// Everything: background, title, rows, traces, annotations, axis and trigger.
void draw_plot(Canvas& canvas, const PlotRequest& request, const Layout& layout);

} // namespace jex::plot
