#pragma once
// The graphics surface as a picture file: what the timing view's W key saves.
#include <cstddef>
#include <cstdint>

namespace jex::graphics {

// The surface as it is now as PNG bytes in out: every row twice (the screen's tall pixels), set
// pixels white on black. Returns the size, 0 when it does not fit into capacity.
std::size_t surface_as_png(std::uint8_t* out, std::size_t capacity);

// Enough for any surface: the raw rows and a little framing.
constexpr std::size_t kSurfacePngCapacity = 48 * 1024;

} // namespace jex::graphics
