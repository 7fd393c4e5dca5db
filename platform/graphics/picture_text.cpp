#include "platform/graphics/picture_text.h"

#include <algorithm>

#include "platform/graphics/font8x8.h"
#include "platform/graphics/font_small.h"

namespace jex::graphics {
namespace {

constexpr int kGlyphInk = 5;  // the 8x8 glyphs keep to columns 1..5
constexpr int kInkFirstColumn = 1;
constexpr int kSmallest8x8 = 6; // pixels a character needs for the glyph's five columns and a gap

void clear_pixel(SurfaceBits& bits, int x, int y) {
    if (x < 0 || y < 0 || x >= Surface::kWidth || y >= Surface::kHeight) return;
    bits[static_cast<std::size_t>(y * Surface::kBytesPerRow + x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
}

// Where one character of the surface lands in the picture: columns x0 .. x1 - 1, rows y0 .. y1 - 1.
struct Cell {
    int x0, x1, y0, y1;
};
Cell cell_of(int x, int y, int width, int height) {
    return {x * width / Surface::kWidth, (x + kGlyphSize) * width / Surface::kWidth, y * height / Surface::kHeight,
            (y + kGlyphSize) * height / Surface::kHeight};
}

struct Target {
    int width, height, stride;
    std::uint8_t* rows;
    void set(int x, int y, bool on) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t& byte = rows[static_cast<std::size_t>(y * stride + x / 8)];
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        byte = static_cast<std::uint8_t>(on ? byte | bit : byte & ~bit);
    }
};

// How a text's character stands on the surface: as drawn, dark on light where something lit was
// drawn over it in XOR (the chosen channel's label), or no longer there as drawn (drawn over
// since), and then left to the resampling. A line crossing it (the cursor) changes too few
// pixels to matter.
enum class Ink : std::uint8_t { drawn, inverted, gone };

Ink ink_of(const Surface& surface, int x, int y, const Glyph& g) {
    int ink = 0, ink_lit = 0, around = 0, around_lit = 0;
    for (int row = 0; row < kGlyphSize; ++row) {
        for (int col = 0; col < kGlyphSize; ++col) {
            const int px = x + col, py = y + row;
            if (px < 0 || py < 0 || px >= Surface::kWidth || py >= Surface::kHeight) continue;
            const bool is_ink = (g[static_cast<std::size_t>(row)] >> (7 - col)) & 1;
            (is_ink ? ink : around) += 1;
            (is_ink ? ink_lit : around_lit) += surface.pixel(px, py);
        }
    }
    if (4 * ink_lit >= 3 * ink && 4 * around_lit <= around) return Ink::drawn;
    if (4 * ink_lit <= ink && 4 * around_lit >= 3 * around) return Ink::inverted;
    return Ink::gone;
}

// Each picture row of the cell shows the glyph row it falls on; every glyph row gets one at least.
void draw_char(const Target& t, const Cell& c, char ch, bool dark_on_light) {
    const int w = c.x1 - c.x0, h = c.y1 - c.y0;
    if (w <= 0 || h <= 0) return;
    if (dark_on_light)
        for (int y = c.y0; y < c.y1; ++y)
            for (int x = c.x0; x < c.x1; ++x) t.set(x, y, true);
    const bool full = w >= kSmallest8x8;
    const int columns = full ? kGlyphInk : kSmallGlyphWidth;
    const int rows = full ? kGlyphSize : kSmallGlyphRows;
    const int left = c.x0 + (w - columns) / 2;
    for (int y = c.y0; y < c.y1; ++y) {
        const int row = (y - c.y0) * rows / h;
        const unsigned bits = full ? glyph(ch)[static_cast<std::size_t>(row)] : small_glyph(ch)[static_cast<std::size_t>(row)];
        for (int col = 0; col < columns; ++col) {
            const bool lit = full ? (bits >> (7 - kInkFirstColumn - col)) & 1u : (bits >> (kSmallGlyphWidth - 1 - col)) & 1u;
            if (lit) t.set(left + col, y, !dark_on_light);
        }
    }
}

} // namespace

void mask_text_pixels(const Surface& surface, SurfaceBits& bits) {
    bits = surface.bits();
    for (const Surface::Text& text : surface.texts()) {
        for (std::size_t k = 0; k < text.text.size(); ++k) {
            const Glyph& g = glyph(text.text[k]);
            const int x = text.x + kGlyphSize * static_cast<int>(k);
            if (ink_of(surface, x, text.y, g) != Ink::drawn) continue;
            for (int row = 0; row < kGlyphSize; ++row)
                for (int col = 0; col < kGlyphSize; ++col)
                    if ((g[static_cast<std::size_t>(row)] >> (7 - col)) & 1) clear_pixel(bits, x + col, text.y + row);
        }
    }
}

void draw_texts(const Surface& surface, int width, int height, std::uint8_t* rows, int stride) {
    const Target target{width, height, stride, rows};
    for (const Surface::Text& text : surface.texts()) {
        for (std::size_t k = 0; k < text.text.size(); ++k) {
            const int x = text.x + kGlyphSize * static_cast<int>(k);
            if (x >= Surface::kWidth || x + kGlyphSize <= 0) continue;
            const char c = text.text[k];
            const Ink ink = ink_of(surface, x, text.y, glyph(c));
            if (ink != Ink::gone) draw_char(target, cell_of(x, text.y, width, height), c, ink == Ink::inverted);
        }
    }
}

} // namespace jex::graphics
