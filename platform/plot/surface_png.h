#pragma once
// A one-bit picture as a two-colour PNG: set pixels white on black, every row written twice,
// as the tall pixels of the graphics mode look on screen.
#include <cstddef>
#include <cstdint>

namespace jex::plot {

// bits: height rows of width / 8 bytes, most significant bit leftmost; width a multiple of 8.
// Writes the PNG into out and returns its size; 0 when it does not fit into capacity or the
// encoder fails.
std::size_t surface_png(const std::uint8_t* bits, int width, int height, std::uint8_t* out, std::size_t capacity);

} // namespace jex::plot
