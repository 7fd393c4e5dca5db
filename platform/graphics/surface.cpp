/*
 * Draws into a packed one-bit bitmap, where x / 8 picks the byte and x % 8 counts down from its
 * top bit. Coordinates off the surface are dropped or cut here, so callers need not clip. Drawing
 * that passes those checks bumps the generation, even when no pixel ends up different.
 */
#include "platform/graphics/surface.h"

namespace jex::graphics {

void Surface::set_pixel(int x, int y, bool on) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    auto& byte = bits_[static_cast<std::size_t>(y * kBytesPerRow + x / 8)];
    std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    byte = static_cast<std::uint8_t>(on ? (byte | bit) : (byte & ~bit));
    ++generation_;
}

void Surface::xor_pixel(int x, int y) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
    bits_[static_cast<std::size_t>(y * kBytesPerRow + x / 8)] ^= static_cast<std::uint8_t>(0x80 >> (x % 8));
    ++generation_;
}

void Surface::span(int y, int x0, int x1, SpanOp op) {
    if (y < 0 || y >= kHeight) return;
    x0 = x0 < 0 ? 0 : x0;
    x1 = x1 >= kWidth ? kWidth - 1 : x1;
    if (x0 > x1) return;
    std::uint8_t* row = bits_.data() + static_cast<std::size_t>(y * kBytesPerRow);
    for (int b = x0 / 8; b <= x1 / 8; ++b) {
        const int from = b == x0 / 8 ? x0 % 8 : 0, to = b == x1 / 8 ? x1 % 8 : 7;
        // Only the end bytes are partial: x0 = 3, x1 = 12 gives 0x1F for byte 0 and 0xF8 for byte
        // 1.
        const auto mask = static_cast<std::uint8_t>((0xFF >> from) & (0xFF << (7 - to)));
        std::uint8_t& byte = row[b];
        byte = static_cast<std::uint8_t>(op == SpanOp::set ? (byte | mask) : op == SpanOp::clear ? (byte & ~mask) : (byte ^ mask));
    }
    ++generation_;
}

void Surface::light_eight(int x, int y, std::uint8_t pixels) {
    if (y < 0 || y >= kHeight || !pixels) return;
    // Across a side edge set_pixel clips each pixel; the byte path would spill into a neighbouring
    // row.
    if (x < 0 || x > kWidth - 8) {
        for (int i = 0; i < 8; ++i)
            if ((pixels >> (7 - i)) & 1) set_pixel(x + i, y, true);
        return;
    }
    std::uint8_t* row = bits_.data() + static_cast<std::size_t>(y * kBytesPerRow);
    const int shift = x % 8;
    row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (pixels >> shift));
    // With shift 0 the first byte holds everything, and at x = 632 the next byte would belong to
    // another row.
    if (shift) row[x / 8 + 1] = static_cast<std::uint8_t>(row[x / 8 + 1] | (pixels << (8 - shift)));
    ++generation_;
}

void Surface::clear() {
    bits_.fill(0);
    texts_.clear();
    ++generation_;
}

Surface& surface() {
    static Surface the_surface;
    return the_surface;
}

} // namespace jex::graphics
