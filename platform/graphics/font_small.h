#pragma once
// A font three pixels wide for texts drawn where a character has only four or five pixel
// columns: the picture shrunk for a small window. Five rows and a row for descenders.
#include <array>
#include <cstdint>

namespace jex::graphics {

constexpr int kSmallGlyphWidth = 3;
constexpr int kSmallGlyphRows = 6;
using SmallGlyph = std::array<std::uint8_t, kSmallGlyphRows>; // rows top down, bit 2 = leftmost pixel

// The glyph of a character; anything outside printable ASCII draws as a box.
const SmallGlyph& small_glyph(char c);

} // namespace jex::graphics
