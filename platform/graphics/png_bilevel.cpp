#include "platform/graphics/png_bilevel.h"

#include <algorithm>
#include <csetjmp>
#include <vector>

#include <png.h>

namespace jex::graphics {
namespace {

void append(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void no_flush(png_structp) {}

// libpng reports errors by longjmp; nothing with a destructor may live between setjmp and it.
bool write_png(png_structp png, png_infop info, int width, int height,
               const std::function<void(int, std::uint8_t*)>& fill, std::vector<std::uint8_t>& row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
    png_set_PLTE(png, info, palette, 2);
    // One-bit rows gain nothing from filters. Whole frames are rare (a cursor step sends small
    // edits), so the default level: below it a timing frame grows to 1,500 bytes.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 6);
    // A window no bigger than the data keeps the small edits of a cursor step from costing a
    // fresh quarter megabyte of compressor state each.
    const std::size_t raw = static_cast<std::size_t>(height) * (static_cast<std::size_t>(width + 7) / 8 + 1);
    int bits = 9;
    while (bits < 15 && (std::size_t{1} << bits) < raw) ++bits;
    const bool small = bits < 12;
    png_set_compression_window_bits(png, small ? bits : 15);
    png_set_compression_mem_level(png, small ? 4 : 8);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), std::uint8_t{0});
        fill(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::string png_bilevel(int width, int height, const std::function<void(int, std::uint8_t*)>& fill) {
    std::string out;
    if (width <= 0 || height <= 0) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> row(static_cast<std::size_t>((width + 7) / 8));
    if (info) {
        png_set_write_fn(png, &out, append, no_flush);
        if (!write_png(png, info, width, height, fill, row)) out.clear();
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return out;
}

} // namespace jex::graphics
