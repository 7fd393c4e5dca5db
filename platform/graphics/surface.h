#pragma once
// The 640x200 one-bit graphics surface of the timing view. Texts drawn on it are kept as well,
// so a presenter that cannot show pixels small enough can show them as characters.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jex::graphics {

class Surface {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 200;
    static constexpr int kBytesPerRow = kWidth / 8;

    struct Text {
        int x;
        int y;
        std::string text;
    };

    bool pixel(int x, int y) const {
        return (bits_[static_cast<std::size_t>(y * kBytesPerRow + x / 8)] >> (7 - x % 8)) & 1;
    }
    void set_pixel(int x, int y, bool on);
    void xor_pixel(int x, int y);
    void clear();

    // Packed rows, most significant bit leftmost.
    const std::array<std::uint8_t, kBytesPerRow * kHeight>& bits() const { return bits_; }
    const std::vector<Text>& texts() const { return texts_; }
    std::vector<Text>& texts() { return texts_; }

    // Bumped by every change; presenters send a new frame when it moved on.
    std::uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }

private:
    std::array<std::uint8_t, kBytesPerRow * kHeight> bits_{};
    std::vector<Text> texts_;
    std::uint64_t generation_ = 0;
};

// The one surface that graphics mode shows.
Surface& surface();

} // namespace jex::graphics
