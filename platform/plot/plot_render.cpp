/*
 * Turns a plot request into SVG or PNG bytes in a string. The request is checked first, since the
 * layout and drawing code rely on its ranges; then the layout sizes a surface, the drawing fills
 * it, and cairo hands the encoded bytes to append. SVG output gets a text layer added once cairo
 * has finished writing.
 */
#include <cstdlib>

#include <cairo-svg.h>

#include "platform/plot/plot_canvas.h"
#include "platform/plot/plot_fonts.h"
#include "platform/plot/plot_module.h"

namespace jex::plot {
namespace {

// cairo may call this many times for one picture; closure is the output string, which must outlive
// the surface's last write.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Faces are opened once and kept for the process; at exit they and the caches are handed back,
// so leak checkers see only what the program itself holds. Nothing draws after exit starts.
void release_fonts_at_exit() {
    // A static initialiser runs once, so repeated renders register a single exit handler.
    static const bool registered = std::atexit(release_text_faces) == 0;
    (void)registered;
}

bool check(const PlotRequest& r, std::string& error) {
    // The order within the range test matters: first >= 0 and first <= last make last non-negative
    // before it is cast to an unsigned type.
    if (r.width < kMinWidth || r.width > kMaxWidth)
        error = "the width must be " + std::to_string(kMinWidth) + " to " + std::to_string(kMaxWidth) + " pixels";
    else if (r.first < 0 || r.first > r.last || static_cast<std::size_t>(r.last) >= r.samples.size())
        error = "the range is outside the samples";
    else if (r.channels.empty() || r.channels.size() > 16)
        error = "one to 16 channels are plotted";
    for (int c : r.channels)
        if (c < 0 || c > 15) error = "channels are 0 to 15";
    // Relies on the caller having cleared error, as a text left from before would count as a
    // failure.
    return error.empty();
}

void escape_into(std::string& out, const std::string& text) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // The cast keeps UTF-8 bytes from 0x80 up, which would be negative where char is
            // signed. Tabs and line breaks are dropped.
            if (static_cast<unsigned char>(c) >= 0x20) out += c; // no control characters in XML
        }
    }
}

// cairo draws letters as outlines; the same texts as invisible text elements on top make the
// picture's names searchable and selectable where it is shown.
void add_text_layer(std::string& svg, const std::vector<TextItem>& texts) {
    const std::size_t end = svg.rfind("</svg>");
    if (end == std::string::npos) return;
    std::string layer = "<g font-family=\"sans-serif\" fill-opacity=\"0\">\n";
    for (const TextItem& t : texts) {
        layer += "<text x=\"" + std::to_string(t.x) + "\" y=\"" + std::to_string(t.y) + "\" font-size=\"" +
                 std::to_string(t.size) + (t.bold ? "\" font-weight=\"bold\">" : "\">");
        escape_into(layer, t.text);
        layer += "</text>\n";
    }
    layer += "</g>\n";
    // Placed just before the closing tag, so the layer comes last and lies on top.
    svg.insert(end, layer);
}

cairo_surface_t* make_surface(Format format, const Layout& l, std::string& out) {
    if (format == Format::png) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, l.width, l.height);
    cairo_surface_t* s = cairo_svg_surface_create_for_stream(append, &out, l.width, l.height);
    // Makes one user unit a pixel, matching the width the request gives.
    cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PX);
    return s;
}

} // namespace

bool render_with_cairo(const PlotRequest& request, Format format, std::string& out, std::string& error) {
    error.clear();
    if (!check(request, error)) return false;
    // Cleared only after the check, so a rejected request leaves out as it was.
    out.clear();
    release_fonts_at_exit();
    Layout layout = make_layout(request);
    cairo_surface_t* surface = make_surface(format, layout, out);
    Canvas canvas{cairo_create(surface), {}};
    fit_label_column(canvas.cr, request, layout);
    draw_plot(canvas, request, layout);
    // cairo keeps the first error in the context and ignores later drawing, so one look after all
    // drawing is enough.
    cairo_status_t status = cairo_status(canvas.cr);
    cairo_destroy(canvas.cr);
    if (status == CAIRO_STATUS_SUCCESS && format == Format::png)
        status = cairo_surface_write_to_png_stream(surface, append, &out);
    // Finishing flushes the rest of an SVG into out, so the surface status is read after it, and
    // the text layer has to wait until then.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("drawing failed: ") + cairo_status_to_string(status);
        return false;
    }
    if (format == Format::svg) add_text_layer(out, canvas.texts);
    return true;
}

} // namespace jex::plot
