/*
 * Decodes a whole PNG held in memory: the constructor copies the bytes and has cairo pull them
 * through read(), so decoding is over before the object can be used. A failed decode shows in
 * ok(), to be asked before rgb(), since an error surface has no pixel data.
 */
#pragma once
// PNG bytes decoded with cairo, for tests that look at pixels.
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace jex::plot::testing {

class DecodedPng {
public:
    explicit DecodedPng(const std::string& bytes) : rest_(bytes) {
        image_ = cairo_image_surface_create_from_png_stream(&DecodedPng::read, this);
    }
    ~DecodedPng() { cairo_surface_destroy(image_); }
    DecodedPng(const DecodedPng&) = delete;
    DecodedPng& operator=(const DecodedPng&) = delete;

    bool ok() const { return cairo_surface_status(image_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(image_); }
    int height() const { return cairo_image_surface_get_height(image_); }
    // 0xRRGGBB of an opaque picture.
    std::uint32_t rgb(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(image_) + y * cairo_image_surface_get_stride(image_);
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        // Cairo keeps a pixel as a native-endian 32-bit word, so the mask drops the top byte:
        // 0xFF0054A0 gives 0x0054A0.
        return pixel & 0xFFFFFF;
    }

private:
    static cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
        auto* self = static_cast<DecodedPng*>(closure);
        // at_ never passes the size, so the subtraction cannot wrap: with 5 bytes left, a request
        // for 8 fails.
        if (length > self->rest_.size() - self->at_) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, self->rest_.data() + self->at_, length);
        self->at_ += length;
        return CAIRO_STATUS_SUCCESS;
    }
    std::string rest_;
    std::size_t at_ = 0;
    cairo_surface_t* image_;
};

} // namespace jex::plot::testing
