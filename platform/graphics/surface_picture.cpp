#include "platform/graphics/surface_picture.h"

#include "platform/graphics/surface.h"
#include "platform/plot/surface_png.h"

namespace jex::graphics {

std::size_t surface_as_png(std::uint8_t* out, std::size_t capacity) {
    return plot::surface_png(surface().bits().data(), Surface::kWidth, Surface::kHeight, out, capacity);
}

} // namespace jex::graphics
