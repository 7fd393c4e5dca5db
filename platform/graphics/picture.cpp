#include "platform/graphics/picture.h"

#include <algorithm>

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

bool any_bit(const std::uint8_t* row, Span span) {
    for (int x = span.begin; x < span.end; ++x)
        if ((row[x / 8] >> (7 - x % 8)) & 1) return true;
    return false;
}

// One resampled row from the OR of the surface rows it covers.
void resample_row(const Surface& surface, Span rows, const std::vector<Span>& columns, std::uint8_t* out) {
    std::uint8_t merged[Surface::kBytesPerRow] = {};
    for (int y = rows.begin; y < rows.end; ++y)
        for (int b = 0; b < Surface::kBytesPerRow; ++b)
            merged[b] |= surface.bits()[static_cast<std::size_t>(y * Surface::kBytesPerRow + b)];
    for (std::size_t x = 0; x < columns.size(); ++x)
        if (any_bit(merged, columns[x])) out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

} // namespace

PictureRows picture_rows(const Surface& surface, const PictureFit& fit, std::vector<std::uint8_t>& storage) {
    if (fit.scale > 0)
        return {surface.bits().data(), Surface::kBytesPerRow, Surface::kWidth, Surface::kHeight, fit.scale, 2 * fit.scale};
    const int stride = (fit.width + 7) / 8;
    storage.assign(static_cast<std::size_t>(stride * fit.height), 0);
    std::vector<Span> columns(static_cast<std::size_t>(fit.width));
    for (int x = 0; x < fit.width; ++x) columns[static_cast<std::size_t>(x)] = covered(x, fit.width, Surface::kWidth);
    Span last{-1, -1};
    for (int y = 0; y < fit.height; ++y) {
        const Span rows = covered(y, fit.height, Surface::kHeight);
        std::uint8_t* out = storage.data() + static_cast<std::size_t>(y * stride);
        if (rows.begin == last.begin && rows.end == last.end) {
            std::copy_n(out - stride, stride, out); // a taller picture repeats the row above
        } else {
            resample_row(surface, rows, columns, out);
        }
        last = rows;
    }
    return {storage.data(), stride, fit.width, fit.height, 1, 1};
}

} // namespace jex::graphics
