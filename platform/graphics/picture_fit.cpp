// How big the picture is drawn: the largest size that fits the text area (and the terminal's
// own limit), a whole-number multiple of 640x400 where one fits, else the surface resampled.
#include <algorithm>

#include "platform/graphics/presenters.h"

namespace jex::graphics {
namespace {

constexpr int kPictureWidth = Surface::kWidth;       // 640
constexpr int kPictureHeight = 2 * Surface::kHeight; // 400: rows doubled
constexpr int kSmallestWidth = 320;                  // below this the texts cannot be read

bool cells_known(const TerminalCaps& caps) {
    return caps.cell_width > 0 && caps.cell_height > 0 && caps.columns > 0 && caps.rows > 0;
}

// The largest 640:400 picture in an area of width x height pixels, not a whole multiple.
PictureFit resampled(int width, int height) {
    PictureFit fit;
    fit.width = std::min(width, height * kPictureWidth / kPictureHeight);
    fit.height = fit.width * kPictureHeight / kPictureWidth;
    if (fit.width < kSmallestWidth) return {};
    return fit;
}

// Cells from `least` up to `most` whose pixel count is a multiple of `multiple`; 0 if none.
int whole_cells(int least, int most, int cell, int multiple) {
    for (int n = least; n <= most; ++n)
        if (n * cell % multiple == 0) return n;
    return 0;
}

} // namespace

PictureFit fit_sixel(const TerminalCaps& caps) {
    if (!cells_known(caps)) return {};
    // The picture stays off the last row: reaching it would scroll the screen.
    int width = caps.cell_width * caps.columns;
    int height = caps.cell_height * std::max(caps.rows - 1, 1);
    if (caps.graphics_width > 0) width = std::min(width, caps.graphics_width);
    if (caps.graphics_height > 0) height = std::min(height, caps.graphics_height);
    // A whole-number scale keeps every line equally wide; it is taken unless the largest
    // picture that fits is much bigger (xterm's 1000x1000 limit allows 1000x625, not 1280x800).
    const int scale = std::min(width / kPictureWidth, height / kPictureHeight);
    const PictureFit largest = resampled(width, height);
    if (scale < 1 || 5 * kPictureWidth * scale < 4 * largest.width) return largest;
    PictureFit fit;
    fit.scale = scale;
    fit.width = kPictureWidth * scale;
    fit.height = kPictureHeight * scale;
    return fit;
}

// kitty stretches the image it is sent to the cells it is placed on. The image is padded so
// that the cells hold exactly scale x 2*scale screen pixels per surface pixel.
PictureFit fit_kitty(const TerminalCaps& caps) {
    if (!cells_known(caps)) return {};
    const int width = caps.cell_width * caps.columns, height = caps.cell_height * caps.rows;
    for (int scale = std::min(width / kPictureWidth, height / kPictureHeight); scale >= 1; --scale) {
        const int least_columns = (kPictureWidth * scale + caps.cell_width - 1) / caps.cell_width;
        const int least_rows = (kPictureHeight * scale + caps.cell_height - 1) / caps.cell_height;
        const int columns = whole_cells(least_columns, caps.columns, caps.cell_width, scale);
        const int rows = whole_cells(least_rows, caps.rows, caps.cell_height, 2 * scale);
        if (columns == 0 || rows == 0) continue;
        PictureFit fit{kPictureWidth * scale, kPictureHeight * scale, scale, columns, rows,
                       columns * caps.cell_width / scale, rows * caps.cell_height / (2 * scale)};
        return fit;
    }
    // Resampled here and shown pixel for pixel on the cells that hold it.
    PictureFit fit = resampled(width, height);
    if (fit.width == 0) return {};
    fit.columns = (fit.width + caps.cell_width - 1) / caps.cell_width;
    fit.rows = (fit.height + caps.cell_height - 1) / caps.cell_height;
    fit.image_width = fit.columns * caps.cell_width;
    fit.image_height = fit.rows * caps.cell_height;
    return fit;
}

PresenterKind choose_presenter(const TerminalCaps& caps) {
    if (caps.kitty && fit_kitty(caps).width > 0) return PresenterKind::kitty;
    if (caps.sixel && fit_sixel(caps).width > 0) return PresenterKind::sixel;
    return PresenterKind::braille;
}

} // namespace jex::graphics
