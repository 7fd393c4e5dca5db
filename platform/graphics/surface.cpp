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

void Surface::paint_span(int y, int x1, int x2, Paint paint) {
    if (y < 0 || y >= kHeight) return;
    x1 = x1 < 0 ? 0 : x1;
    x2 = x2 >= kWidth ? kWidth - 1 : x2;
    if (x1 > x2) return;
    std::uint8_t* row = bits_.data() + static_cast<std::size_t>(y * kBytesPerRow);
    for (int b = x1 / 8; b <= x2 / 8; ++b) {
        const int from = b == x1 / 8 ? x1 % 8 : 0, to = b == x2 / 8 ? x2 % 8 : 7;
        const auto mask = static_cast<std::uint8_t>((0xFF >> from) & (0xFF << (7 - to)));
        const int v = paint == Paint::light ? row[b] | mask : paint == Paint::flip ? row[b] ^ mask : row[b] & ~mask;
        row[b] = static_cast<std::uint8_t>(v);
    }
    ++generation_;
}

void Surface::light_byte(int x, int y, std::uint8_t bits) {
    if (y < 0 || y >= kHeight || x <= -8 || x >= kWidth || bits == 0) return;
    std::uint8_t* row = bits_.data() + static_cast<std::size_t>(y * kBytesPerRow);
    const int b = x >= 0 ? x / 8 : -1, shift = x >= 0 ? x % 8 : x + 8;
    if (b >= 0) row[b] = static_cast<std::uint8_t>(row[b] | (bits >> shift));
    if (shift > 0 && b + 1 < kBytesPerRow) row[b + 1] = static_cast<std::uint8_t>(row[b + 1] | (bits << (8 - shift)));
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
