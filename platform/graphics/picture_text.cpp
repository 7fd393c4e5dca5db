#include "platform/graphics/picture_text.h"

#include <algorithm>
#include <bit>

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

// The surface's eight pixels from x on row y, leftmost in bit 7; off the surface they are dark.
unsigned surface_byte(const Surface& surface, int x, int y) {
    if (y < 0 || y >= Surface::kHeight || x <= -kGlyphSize || x >= Surface::kWidth) return 0;
    const std::uint8_t* row = surface.bits().data() + static_cast<std::size_t>(y * Surface::kBytesPerRow);
    const int b = x >= 0 ? x / 8 : -1, shift = x >= 0 ? x % 8 : x + 8;
    const unsigned hi = b >= 0 ? row[b] : 0u, lo = b + 1 < Surface::kBytesPerRow ? row[b + 1] : 0u;
    return ((hi << 8 | lo) << shift >> 8) & 0xFFu;
}

Ink ink_of(const Surface& surface, int x, int y, const Glyph& g) {
    int ink = 0, ink_lit = 0, around = 0, around_lit = 0;
    for (int row = 0; row < kGlyphSize; ++row) {
        const unsigned mask = g[static_cast<std::size_t>(row)], pixels = surface_byte(surface, x, y + row);
        ink += std::popcount(mask);
        around += kGlyphSize - std::popcount(mask);
        ink_lit += std::popcount(pixels & mask);
        around_lit += std::popcount(pixels & ~mask & 0xFFu);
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

void find_text_ink(const Surface& surface, std::vector<std::uint8_t>& ink) {
    ink.clear();
    for (const Surface::Text& text : surface.texts()) {
        for (std::size_t k = 0; k < text.text.size(); ++k) {
            const int x = text.x + kGlyphSize * static_cast<int>(k);
            ink.push_back(static_cast<std::uint8_t>(ink_of(surface, x, text.y, glyph(text.text[k]))));
        }
    }
}

void mask_text_pixels(const Surface& surface, const std::vector<std::uint8_t>& ink, SurfaceBits& bits) {
    bits = surface.bits();
    std::size_t at = 0;
    for (const Surface::Text& text : surface.texts()) {
        for (std::size_t k = 0; k < text.text.size(); ++k, ++at) {
            if (at >= ink.size() || static_cast<Ink>(ink[at]) != Ink::drawn) continue;
            const Glyph& g = glyph(text.text[k]);
            const int x = text.x + kGlyphSize * static_cast<int>(k);
            for (int row = 0; row < kGlyphSize; ++row)
                for (int col = 0; col < kGlyphSize; ++col)
                    if ((g[static_cast<std::size_t>(row)] >> (7 - col)) & 1) clear_pixel(bits, x + col, text.y + row);
        }
    }
}

void draw_texts(const Surface& surface, const std::vector<std::uint8_t>& ink, int width, int height, std::uint8_t* rows,
                int stride) {
    const Target target{width, height, stride, rows};
    std::size_t at = 0;
    for (const Surface::Text& text : surface.texts()) {
        for (std::size_t k = 0; k < text.text.size(); ++k, ++at) {
            const int x = text.x + kGlyphSize * static_cast<int>(k);
            if (at >= ink.size() || static_cast<Ink>(ink[at]) == Ink::gone) continue;
            if (x >= Surface::kWidth || x + kGlyphSize <= 0) continue;
            draw_char(target, cell_of(x, text.y, width, height), text.text[k], static_cast<Ink>(ink[at]) == Ink::inverted);
        }
    }
}

} // namespace jex::graphics
