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
