#include <algorithm>

#include "platform/graphics/presenters.h"

namespace jex::graphics {
namespace {

constexpr int kCellPixelsX = Surface::kWidth / 80;  // 8: two dots of four pixels
constexpr int kCellPixelsY = Surface::kHeight / 25; // 8: four dots of two pixels
constexpr std::uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

using Bits = std::array<std::uint8_t, Surface::kBytesPerRow * Surface::kHeight>;

// The surface without the pixels of its texts: those are shown as characters, and their
// fragments would otherwise spill into the neighbouring cells as dots.
void mask_texts(const Surface& surface, Bits& bits) {
    bits = surface.bits();
    for (const auto& t : surface.texts()) {
        const int right = std::min(t.x + 8 * static_cast<int>(t.text.size()), Surface::kWidth);
        for (int y = std::max(t.y, 0); y < std::min(t.y + 8, Surface::kHeight); ++y)
            for (int x = std::max(t.x, 0); x < right; ++x)
                bits[static_cast<std::size_t>(y * Surface::kBytesPerRow + x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    }
}

// A dot is lit when any pixel of its 4x2 block is: thin lines stay visible.
std::uint8_t cell_dots(const Bits& bits, int column, int row) {
    std::uint8_t dots = 0;
    for (int dr = 0; dr < 4; ++dr) {
        for (int y = row * kCellPixelsY + dr * 2; y < row * kCellPixelsY + dr * 2 + 2; ++y) {
            const std::uint8_t byte = bits[static_cast<std::size_t>(y * Surface::kBytesPerRow + column)];
            if (byte & 0xF0) dots |= kDotBit[dr][0];
            if (byte & 0x0F) dots |= kDotBit[dr][1];
        }
    }
    return dots;
}

} // namespace

void render_braille(const Surface& surface, CellGrid& cells) {
    Bits bits;
    mask_texts(surface, bits);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            const std::uint8_t dots = cell_dots(bits, column, row);
            cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = dots ? char32_t(0x2800 + dots) : U' ';
        }
    }
    for (const auto& t : surface.texts()) {
        const int row = t.y / kCellPixelsY;
        if (t.y < 0 || row >= 25) continue;
        for (std::size_t i = 0; i < t.text.size(); ++i) {
            const int column = t.x / kCellPixelsX + static_cast<int>(i);
            if (t.x < 0 || column >= 80) break;
            cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = static_cast<unsigned char>(t.text[i]);
        }
    }
}

} // namespace jex::graphics
