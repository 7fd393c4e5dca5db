#pragma once
// The 8x8 text font of graphics mode.
#include <array>
#include <cstdint>

namespace jex::graphics {

constexpr int kGlyphSize = 8;
using Glyph = std::array<std::uint8_t, kGlyphSize>; // rows top down, bit 7 = leftmost pixel

// The glyph of a character; anything outside printable ASCII draws as a box.
const Glyph& glyph(char c);

} // namespace jex::graphics
