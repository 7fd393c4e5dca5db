/*
 * Encodes the shared surface as a double-height PNG in a temporary string, and copies it out only
 * when it fits whole.
 */
#include "platform/graphics/surface_picture.h"

#include <cstring>

#include "platform/graphics/png_bilevel.h"
#include "platform/graphics/surface.h"

namespace jex::graphics {

std::size_t surface_as_png(std::uint8_t* out, std::size_t capacity) {
    const std::uint8_t* bits = surface().bits().data();
    const std::string png = png_bilevel(Surface::kWidth, 2 * Surface::kHeight, [&](int y, std::uint8_t* row) {
        // Halving y sends picture rows 0 and 1 to surface row 0.
        std::memcpy(row, bits + static_cast<std::size_t>(y / 2 * Surface::kBytesPerRow), Surface::kBytesPerRow);
    });
    if (png.empty() || png.size() > capacity) return 0;
    std::memcpy(out, png.data(), png.size());
    return png.size();
}

} // namespace jex::graphics
