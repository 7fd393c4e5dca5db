#pragma once
// The 640x200 one-bit graphics surface of the timing view. Texts drawn on it are kept as well,
// so a presenter that cannot show pixels small enough can show them as characters.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace jex::graphics {

// Where a picture keeps rows of traces, for a presenter that shows them as rows of text rather
// than as a scaled bitmap. Row n's band starts at first_top + n * pitch; its high level is the
// pixel row band + high_offset, its low level band + low_offset. Steps of step_width pixels run
// from trace_left to the right edge. marker_y is the top row of the vertical lines drawn over
// the traces: the cursor runs down from it solid, other lines (a marker) are dashed.
struct TraceLayout {
    int rows = 0; // 0: no trace rows
    int first_top = 0;
    int pitch = 0;
    int high_offset = 0;
    int low_offset = 0;
    int trace_left = 0;
    int step_width = 1;
    int marker_y = 0;
};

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
    // Pixels x0..x1 of row y (both ends included, cut to the surface) set, cleared or flipped:
    // what a horizontal line or a bar's row does, a byte at a time.
    enum class SpanOp : std::uint8_t { set, clear, flip };
    void span(int y, int x0, int x1, SpanOp op);
    // Lights the pixels x..x+7 of row y where `pixels` has a 1 (bit 7 leftmost): a glyph's row.
    void light_eight(int x, int y, std::uint8_t pixels);
    void clear();

    // Packed rows, most significant bit leftmost.
    const std::array<std::uint8_t, kBytesPerRow * kHeight>& bits() const { return bits_; }
    const std::vector<Text>& texts() const { return texts_; }
    std::vector<Text>& texts() { return texts_; }

    // Bumped by every change; presenters send a new frame when it moved on.
    std::uint64_t generation() const { return generation_; }
    void touch() { ++generation_; }

    // Kept across clear(): the drawing program states it once when it enters graphics.
    const TraceLayout& layout() const { return layout_; }
    void set_layout(const TraceLayout& layout) {
        layout_ = layout;
        ++generation_;
    }

private:
    std::array<std::uint8_t, kBytesPerRow * kHeight> bits_{};
    std::vector<Text> texts_;
    std::uint64_t generation_ = 0;
    TraceLayout layout_;
};

// The one surface that graphics mode shows.
Surface& surface();

} // namespace jex::graphics
