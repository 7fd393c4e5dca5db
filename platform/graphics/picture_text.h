#pragma once
// The texts of a picture shrunk below the surface's width. Resampled with the rest, an 8x8
// glyph would lose or merge columns ("I" reading as "J", "1" as "]"); instead each character
// is drawn again in its place at the new size: from six pixels a character with the glyph's
// five columns unchanged, below that in a font three pixels wide. A dark column is always
// left between two characters.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics/surface.h"

namespace jex::graphics {

using SurfaceBits = std::array<std::uint8_t, Surface::kBytesPerRow * Surface::kHeight>;

// How each character of the surface's texts stands on it (as drawn, turned dark on light, or
// drawn over since), one byte a character in the order of the texts.
void find_text_ink(const Surface& surface, std::vector<std::uint8_t>& ink);
// The surface's pixels without the lit pixels of the glyphs that stand as drawn.
void mask_text_pixels(const Surface& surface, const std::vector<std::uint8_t>& ink, SurfaceBits& bits);
// Those characters into a picture of width x height (rows of stride bytes).
void draw_texts(const Surface& surface, const std::vector<std::uint8_t>& ink, int width, int height, std::uint8_t* rows,
                int stride);

} // namespace jex::graphics
