// The braille fallback with a trace layout: each trace on its own text row, the cursor a
// highlighted column that follows every sample where the terminal is wide enough, a marker a
// dotted column.
#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/presenters.h"

namespace jex::graphics {
namespace {

constexpr TraceLayout kTiming = {16, 42, 10, 1, 5, 20, 2, 40};

bool level(int channel, int step) { return ((step / 3) >> channel) & 1; }

// Channel n at level(n, i) for the 309 samples, its label, a title, a readout, the cursor
// (XOR, from y 40 down) on sample `cursor`.
Surface frame(int cursor) {
    Surface s;
    s.set_layout(kTiming);
    s.texts().push_back({211, 5, "JEX LOGIC ANALYZER - TIMING"});
    s.texts().push_back({131, 20, "   +0     +0.000     07ff   0000 0111 1111 1111"});
    for (int n = 0; n < 16; ++n) {
        s.texts().push_back({2, 10 * n + 42, std::to_string(n)});
        for (int i = 0; i < 309; ++i) {
            const int y = 10 * n + (level(n, i) ? 43 : 47);
            s.set_pixel(2 * i + 20, y, true);
            s.set_pixel(2 * i + 21, y, true);
        }
    }
    for (int y = 40; y < 200; ++y) s.xor_pixel(2 * cursor + 20, y);
    return s;
}

std::string row_text(const CellGrid& g, int row, int from, int count) {
    std::string out;
    for (int c = from; c < from + count; ++c) out += g.at(c, row) < 0x80 ? static_cast<char>(g.at(c, row)) : '#';
    return out;
}

// A dashed marker line in XOR, as the view draws one: 2 pixels on, 2 off, from y 40 down.
Surface with_marker(Surface s, int sample) {
    for (int y = 40; y < 200; y += 4) {
        s.xor_pixel(2 * sample + 20, y);
        s.xor_pixel(2 * sample + 20, y + 1);
    }
    return s;
}

TEST(BrailleRows, EveryChannelOnItsOwnRowWithItsLabelAndBothLevels) {
    for (int columns : {80, 120, 200, 320}) {
        SCOPED_TRACE(columns);
        CellGrid g;
        // The cursor and a marker cross every trace; neither changes the levels read. The marker
        // shows as the middle dots of its cell on every trace row.
        render_braille(with_marker(frame(155), 60), columns, 25, g);
        EXPECT_NE(row_text(g, 0, 0, columns).find("JEX LOGIC ANALYZER - TIMING"), std::string::npos);
        EXPECT_NE(row_text(g, 2, 0, columns).find("+0.000     07ff"), std::string::npos);
        const int per_cell = (310 + columns - 3) / (columns - 2);
        const int marker_cell = 60 / per_cell;
        for (int n = 0; n < 16; ++n) {
            const int row = 5 + n;
            EXPECT_EQ(row_text(g, row, 0, 2), n < 10 ? std::to_string(n) + " " : std::to_string(n));
            for (int cell = 0; cell * per_cell < 309; ++cell) {
                const char32_t c = g.at(2 + cell, row);
                ASSERT_TRUE(c >= 0x2800 && c <= 0x28FF) << n << " cell " << cell;
                const int dots = static_cast<int>(c - 0x2800);
                EXPECT_EQ(dots & 0x36, cell == marker_cell ? 0x36 : 0) << n << " cell " << cell << ": levels top and bottom, the marker between";
                for (int half = 0; half < 2; ++half) {
                    const int d = 2 * cell + half;
                    const int begin = d * per_cell / 2, end = std::min(std::max(begin + 1, (d + 1) * per_cell / 2), 309);
                    bool high = false, low = false;
                    for (int i = begin; i < end; ++i) (level(n, i) ? high : low) = true;
                    EXPECT_EQ((dots & (half ? 0x08 : 0x01)) != 0, high) << n << " step " << begin;
                    EXPECT_EQ((dots & (half ? 0x80 : 0x40)) != 0, low) << n << " step " << begin;
                }
            }
        }
        EXPECT_EQ(g.cursor_top, 5);
        EXPECT_EQ(g.cursor_bottom, 20);
    }
}

TEST(BrailleRows, CursorColumnFollowsTheSample) {
    struct Case {
        int columns, cursor, column;
    };
    const Case cases[] = {
        {80, 0, 2},    {80, 3, 2},    {80, 4, 3},     {80, 155, 40},  {80, 309, 79}, // four samples a cell
        {160, 155, 79}, {160, 156, 80}, {160, 309, 156},                               // two a cell
        {312, 154, 156}, {312, 155, 157}, {312, 156, 158}, {312, 309, 311},             // one a cell
    };
    for (const Case& c : cases) {
        CellGrid g;
        render_braille(with_marker(frame(c.cursor), 30), c.columns, 25, g); // and a marker at 30
        EXPECT_EQ(g.cursor_column, c.column) << c.columns << " columns, sample " << c.cursor;
    }
}

TEST(BrailleRows, WithoutALayoutTheBitmapIsScaled) {
    Surface s = frame(155);
    s.set_layout(TraceLayout{});
    CellGrid g;
    render_braille(s, 100, 30, g);
    EXPECT_EQ(g.columns, 100);
    EXPECT_EQ(g.cursor_column, -1);
    EXPECT_EQ(row_text(g, 0, 26, 27), "JEX LOGIC ANALYZER - TIMING");
    // Channel 0's label sits on the row of its band's top, 42 / 8.
    EXPECT_EQ(row_text(g, 5, 0, 1), "0");
}

} // namespace
} // namespace jex::graphics
