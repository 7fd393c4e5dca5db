#include "platform/graphics/picture.h"

#include <algorithm>

#include "platform/graphics/picture_text.h"

namespace jex::graphics {
namespace {

// The first source index an output index covers, and the one past its last (never empty).
struct Span {
    int begin;
    int end;
};
Span covered(int out, int out_size, int source_size) {
    const int begin = out * source_size / out_size;
    return {begin, std::max(begin + 1, (out + 1) * source_size / out_size)};
}

// The surface rows a resampled row covers, ORed together.
void merge_rows(const std::uint8_t* bits, Span rows, std::uint8_t* merged) {
    std::fill_n(merged, Surface::kBytesPerRow, std::uint8_t{0});
    for (int y = rows.begin; y < rows.end; ++y)
        for (int b = 0; b < Surface::kBytesPerRow; ++b) merged[b] |= bits[static_cast<std::size_t>(y * Surface::kBytesPerRow + b)];
}

// Calls lit(x) for every lit pixel x of a merged row; unlit bytes cost nothing.
template <typename Lit>
void for_each_lit(const std::uint8_t* merged, Lit lit) {
    for (int b = 0; b < Surface::kBytesPerRow; ++b) {
        const std::uint8_t byte = merged[b];
        if (!byte) continue;
        for (int bit = 0; bit < 8; ++bit)
            if ((byte >> (7 - bit)) & 1) lit(static_cast<std::size_t>(b * 8 + bit));
    }
}

void light(std::uint8_t* out, int x) { out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8)); }

// Narrower than the surface, the columns' spans split the surface row between them: each lit
// surface pixel lights the one column it falls in.
void shrink_row(const std::uint8_t* merged, const std::vector<int>& column_of, std::uint8_t* out) {
    for_each_lit(merged, [&](std::size_t sx) { light(out, column_of[sx]); });
}

// Wider than the surface, each surface pixel covers the columns from its first to the next
// pixel's first.
void widen_row(const std::uint8_t* merged, const std::vector<int>& first_column, std::uint8_t* out) {
    for_each_lit(merged, [&](std::size_t sx) {
        for (int x = first_column[sx]; x < first_column[sx + 1]; ++x) light(out, x);
    });
}

} // namespace

PictureRows picture_rows(const Surface& surface, const PictureFit& fit, std::vector<std::uint8_t>& storage) {
    if (fit.scale > 0)
        return {surface.bits().data(), Surface::kBytesPerRow, Surface::kWidth, Surface::kHeight, fit.scale, 2 * fit.scale};
    const int stride = (fit.width + 7) / 8;
    storage.assign(static_cast<std::size_t>(stride * fit.height), 0);
    // Narrower: the column each surface pixel falls in. Wider: the first column of each.
    std::vector<int> column_of(Surface::kWidth, 0);
    std::vector<int> first_column(Surface::kWidth + 1, fit.width);
    for (int x = fit.width - 1; x >= 0; --x) {
        const Span span = covered(x, fit.width, Surface::kWidth);
        for (int sx = span.begin; sx < span.end; ++sx) {
            column_of[static_cast<std::size_t>(sx)] = x;
            first_column[static_cast<std::size_t>(sx)] = x;
        }
    }
    const bool narrower = fit.width <= Surface::kWidth;
    // Shrunk, the texts are drawn again at the new size (picture_text.h) over the rest.
    static SurfaceBits without_texts;
    static std::vector<std::uint8_t> ink;
    const bool redraw_texts = fit.width < Surface::kWidth && !surface.texts().empty();
    if (redraw_texts) {
        find_text_ink(surface, ink);
        mask_text_pixels(surface, ink, without_texts);
    }
    const std::uint8_t* bits = redraw_texts ? without_texts.data() : surface.bits().data();
    std::uint8_t merged[Surface::kBytesPerRow];
    Span last{-1, -1};
    for (int y = 0; y < fit.height; ++y) {
        const Span rows = covered(y, fit.height, Surface::kHeight);
        std::uint8_t* out = storage.data() + static_cast<std::size_t>(y * stride);
        if (rows.begin == last.begin && rows.end == last.end) {
            std::copy_n(out - stride, stride, out); // a taller picture repeats the row above
        } else {
            merge_rows(bits, rows, merged);
            if (narrower) shrink_row(merged, column_of, out);
            else widen_row(merged, first_column, out);
        }
        last = rows;
    }
    if (redraw_texts) draw_texts(surface, ink, fit.width, fit.height, storage.data(), stride);
    return {storage.data(), stride, fit.width, fit.height, 1, 1};
}

} // namespace jex::graphics
