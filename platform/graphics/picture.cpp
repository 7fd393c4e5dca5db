#include "platform/graphics/picture.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// Calls run(first, end) for each run of lit pixels first..end-1 of a merged row, passing over
// unlit and lit stretches a byte at a time: a level line is one run, not 600 pixels.
template <typename Run>
void for_each_run(const std::uint8_t* merged, Run run) {
    for (int x = 0; x < Surface::kWidth;) {
        std::uint64_t eight = 0;
        if (x % 64 == 0 && (std::memcpy(&eight, merged + x / 8, 8), eight == 0)) {
            x += 64;
            continue;
        }
        const std::uint8_t lit = static_cast<std::uint8_t>(merged[x / 8] & (0xFF >> (x % 8)));
        if (!lit) {
            x = (x / 8 + 1) * 8;
            continue;
        }
        x = x / 8 * 8 + std::countl_zero(lit);
        int end = x;
        while (end < Surface::kWidth) {
            const std::uint8_t dark = static_cast<std::uint8_t>(~merged[end / 8] & (0xFF >> (end % 8)));
            if (dark) {
                end = end / 8 * 8 + std::countl_zero(dark);
                break;
            }
            end = (end / 8 + 1) * 8;
        }
        run(x, end);
        x = end;
    }
}

// Lights the columns first..end-1 of an output row.
void light(std::uint8_t* out, int first, int end) {
    for (int x = first; x < end;) {
        if (x % 8 == 0 && end - x >= 8) {
            out[x / 8] = 0xFF;
            x += 8;
            continue;
        }
        out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        ++x;
    }
}

// Narrower than the surface, the columns' spans split the surface row between them: each lit
// surface pixel lights the one column it falls in, so a run lights the columns of its ends
// and all between.
void shrink_row(const std::uint8_t* merged, const std::vector<int>& column_of, std::uint8_t* out) {
    for_each_run(merged, [&](int first, int end) { light(out, column_of[static_cast<std::size_t>(first)], column_of[static_cast<std::size_t>(end - 1)] + 1); });
}

// Wider than the surface, each surface pixel covers the columns from its first to the next
// pixel's first.
void widen_row(const std::uint8_t* merged, const std::vector<int>& first_column, std::uint8_t* out) {
    for_each_run(merged, [&](int first, int end) { light(out, first_column[static_cast<std::size_t>(first)], first_column[static_cast<std::size_t>(end)]); });
}

} // namespace

PictureRows picture_rows(const Surface& surface, const PictureFit& fit, std::vector<std::uint8_t>& storage) {
    if (fit.scale > 0)
        return {surface.bits().data(), Surface::kBytesPerRow, Surface::kWidth, Surface::kHeight, fit.scale, 2 * fit.scale};
    const int stride = (fit.width + 7) / 8;
    storage.assign(static_cast<std::size_t>(stride * fit.height), 0);
    // Narrower: the column each surface pixel falls in. Wider: the first column of each. Kept
    // for the next frame of the same width.
    static std::vector<int> column_of, first_column;
    static int columns_for = -1;
    if (columns_for != fit.width) {
        columns_for = fit.width;
        column_of.assign(Surface::kWidth, 0);
        first_column.assign(Surface::kWidth + 1, fit.width);
        for (int x = fit.width - 1; x >= 0; --x) {
            const Span span = covered(x, fit.width, Surface::kWidth);
            for (int sx = span.begin; sx < span.end; ++sx) {
                column_of[static_cast<std::size_t>(sx)] = x;
                first_column[static_cast<std::size_t>(sx)] = x;
            }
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
