#pragma once
// A two-colour (black, white) PNG in memory: one-bit greyscale rows, compressed with zlib.
#include <cstdint>
#include <functional>
#include <string>

namespace jex::graphics {

// fill(y, row) writes row y as packed bits, most significant bit leftmost, 1 = white; the row
// comes zeroed. Empty on failure.
std::string png_bilevel(int width, int height, const std::function<void(int, std::uint8_t*)>& fill);

} // namespace jex::graphics
