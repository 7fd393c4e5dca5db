/*
 * Expands a packed one-bit picture into a cairo image of twice the height and has cairo encode it
 * as PNG straight into the caller's buffer. Each byte is brought into cairo's bit order on the
 * way. The encoder delivers its output in pieces to to_sink, and one Sink carries the write
 * position from call to call.
 */
#include "platform/plot/surface_png.h"

#include <bit>
#include <cstring>

#include <cairo.h>

namespace jex::plot {
namespace {

struct Sink {
    std::uint8_t* out;
    std::size_t capacity;
    std::size_t size;
};

cairo_status_t to_sink(void* closure, const unsigned char* data, unsigned int length) {
    auto* sink = static_cast<Sink*>(closure);
    // size never exceeds capacity, so this subtraction cannot wrap. The error status ends the
    // encoding and becomes a result of 0.
    if (length > sink->capacity - sink->size) return CAIRO_STATUS_WRITE_ERROR;
    std::memcpy(sink->out + sink->size, data, length);
    sink->size += length;
    return CAIRO_STATUS_SUCCESS;
}

// cairo's one-bit format keeps the leftmost pixel in the lowest bit of each byte on a
// little-endian machine and in the highest on a big-endian one.
std::uint8_t to_cairo_order(std::uint8_t b) {
    if constexpr (std::endian::native == std::endian::big) return b;
    // Reverses the bits by swapping nibbles, then pairs, then neighbours: 0x80 becomes 0x08, 0x02,
    // 0x01.
    b = static_cast<std::uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<std::uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<std::uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

} // namespace

std::size_t surface_png(const std::uint8_t* bits, int width, int height, std::uint8_t* out, std::size_t capacity) {
    if (width <= 0 || width % 8 != 0 || height <= 0) return 0;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A1, width, 2 * height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return 0;
    }
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    // cairo aligns its rows, so the stride can be larger than row_bytes.
    const int stride = cairo_image_surface_get_stride(image);
    const int row_bytes = width / 8;
    for (int y = 0; y < 2 * height; ++y) {
        // y / 2 makes target rows 0 and 1 both read source row 0.
        const std::uint8_t* from = bits + (y / 2) * row_bytes;
        unsigned char* to = data + y * stride;
        for (int i = 0; i < row_bytes; ++i) to[i] = to_cairo_order(from[i]);
    }
    cairo_surface_mark_dirty(image);
    Sink sink{out, capacity, 0};
    const cairo_status_t status = cairo_surface_write_to_png_stream(image, to_sink, &sink);
    cairo_surface_destroy(image);
    // After a failure out may already hold part of a PNG.
    return status == CAIRO_STATUS_SUCCESS ? sink.size : 0;
}

} // namespace jex::plot
