#pragma once
// The rows of the picture a fit asks for, shared by the sixel and kitty encoders: the surface
// itself with whole-number repeats, or the surface resampled to the fitted size.
#include <cstdint>
#include <vector>

#include "platform/graphics/presenters.h"

namespace jex::graphics {

struct PictureRows {
    const std::uint8_t* bits = nullptr; // packed rows, most significant bit leftmost
    int stride = 0;                     // bytes per row
    int width = 0;                      // pixels per row before repeating
    int height = 0;                     // rows before repeating
    int repeat_x = 1;                   // each pixel stands for repeat_x x repeat_y on screen
    int repeat_y = 1;
    const std::uint8_t* row(int screen_y) const {
        return bits + static_cast<std::size_t>(screen_y / repeat_y) * static_cast<std::size_t>(stride);
    }
};

// For a fit with a whole-number scale the rows come straight from the surface (repeat_y doubles
// the rows as well); otherwise the surface is resampled into storage. A pixel of the resampled
// picture is lit when any surface pixel it covers is, so no line is lost when it shrinks.
PictureRows picture_rows(const Surface& surface, const PictureFit& fit, std::vector<std::uint8_t>& storage);

} // namespace jex::graphics
