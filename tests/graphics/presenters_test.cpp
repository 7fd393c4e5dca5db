// Each encoder's output decoded back to pixels and compared with the surface it was given.
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/graphics/presenters.h"

namespace jex::graphics {
namespace {

// A frame like the timing view's: title and readout texts, 16 waveform rows, a cursor.
Surface timing_like_frame() {
    Surface s;
    for (int x = 211; x < 427; x += 3) s.set_pixel(x, 8, true);
    s.texts().push_back({211, 5, "JEX LOGIC ANALYZER - TIMING"});
    for (int n = 0; n < 16; ++n) {
        for (int i = 0; i < 309; ++i) {
            const bool high = ((i / 2) >> n) & 1;
            const int y = 10 * n + (high ? 43 : 47);
            s.set_pixel(2 * i + 20, y, true);
            s.set_pixel(2 * i + 21, y, true);
        }
    }
    for (int y = 40; y < 200; ++y) s.xor_pixel(330, y);
    return s;
}

Surface noise_frame(unsigned seed) {
    Surface s;
    std::mt19937 rng(seed);
    for (int y = 0; y < Surface::kHeight; ++y)
        for (int x = 0; x < Surface::kWidth; ++x) s.set_pixel(x, y, rng() % 5 == 0);
    return s;
}

// ---- kitty ----------------------------------------------------------------------------------

struct KittyFrame {
    std::map<std::string, std::string> keys; // of the first chunk
    std::vector<std::string> more;           // m of every chunk
    std::vector<std::size_t> chunk_sizes;
    std::string payload;
};

KittyFrame parse_kitty(const std::string& out) {
    KittyFrame f;
    EXPECT_EQ(out.rfind("\033[H", 0), 0u);
    std::size_t at = 3;
    while (at < out.size()) {
        EXPECT_EQ(out.compare(at, 3, "\033_G"), 0) << at;
        const std::size_t semi = out.find(';', at);
        const std::size_t end = out.find("\033\\", at);
        std::string control = out.substr(at + 3, semi - at - 3);
        for (std::size_t p = 0; p < control.size();) {
            std::size_t comma = control.find(',', p);
            if (comma == std::string::npos) comma = control.size();
            std::string kv = control.substr(p, comma - p);
            std::string k = kv.substr(0, kv.find('=')), v = kv.substr(kv.find('=') + 1);
            if (k == "m") f.more.push_back(v);
            else if (f.more.empty() || f.chunk_sizes.empty()) f.keys[k] = v;
            p = comma + 1;
        }
        f.chunk_sizes.push_back(end - semi - 1);
        f.payload += out.substr(semi + 1, end - semi - 1);
        at = end + 2;
    }
    return f;
}

std::vector<std::uint8_t> unbase64(const std::string& text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::vector<std::uint8_t> out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const int v = value(c);
        EXPECT_GE(v, 0) << c;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return out;
}

void expect_kitty_shows(const Surface& s, const std::string& out) {
    const KittyFrame f = parse_kitty(out);
    const std::map<std::string, std::string> expected = {{"a", "T"}, {"i", "7"}, {"p", "1"}, {"f", "24"},
        {"s", "640"}, {"v", "200"}, {"o", "z"}, {"c", "80"}, {"r", "25"}, {"C", "1"}, {"q", "2"}};
    EXPECT_EQ(f.keys, expected);
    ASSERT_FALSE(f.more.empty());
    for (std::size_t i = 0; i < f.more.size(); ++i) EXPECT_EQ(f.more[i], i + 1 < f.more.size() ? "1" : "0");
    for (std::size_t n : f.chunk_sizes) EXPECT_LE(n, 4096u);
    const std::vector<std::uint8_t> packed = unbase64(f.payload);
    std::vector<std::uint8_t> rgb(640 * 200 * 3 + 1);
    uLongf size = rgb.size();
    ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), packed.size()), Z_OK);
    ASSERT_EQ(size, 640u * 200 * 3);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::size_t o = static_cast<std::size_t>((y * 640 + x) * 3);
            const std::uint8_t want = s.pixel(x, y) ? 0xFF : 0x00;
            ASSERT_TRUE(rgb[o] == want && rgb[o + 1] == want && rgb[o + 2] == want) << x << "," << y;
        }
    }
}

TEST(Kitty, TimingFrameDecodesToTheSurfaceWithinItsBudget) {
    const Surface s = timing_like_frame();
    const std::string out = encode_kitty(s, TerminalCaps{});
    expect_kitty_shows(s, out);
    EXPECT_LE(out.size(), 6000u);
}

TEST(Kitty, NoiseNeedsManyChunksAndStillDecodes) {
    const Surface s = noise_frame(3);
    const std::string out = encode_kitty(s, TerminalCaps{});
    EXPECT_GT(parse_kitty(out).chunk_sizes.size(), 2u);
    expect_kitty_shows(s, out);
}

// ---- sixel ----------------------------------------------------------------------------------

struct SixelImage {
    int width = 0, height = 0;
    std::vector<std::vector<int>> colour; // -1 where nothing was painted
};

SixelImage decode_sixel(const std::string& out) {
    SixelImage img;
    const std::string head = "\033P0;1;0q\"1;1;";
    EXPECT_EQ(out.rfind(head, 0), 0u);
    EXPECT_EQ(out.substr(out.size() - 2), "\033\\");
    std::size_t p = head.size();
    auto number = [&] {
        int n = 0;
        while (p < out.size() && out[p] >= '0' && out[p] <= '9') n = n * 10 + (out[p++] - '0');
        return n;
    };
    img.width = number();
    ++p; // ';'
    img.height = number();
    img.colour.assign(static_cast<std::size_t>(img.height), std::vector<int>(static_cast<std::size_t>(img.width), -1));
    int colour = 0, x = 0, band = 0;
    while (p < out.size() - 2) {
        const char c = out[p];
        if (c == '#') {
            ++p;
            colour = number();
            if (out[p] == ';') { // a colour definition: #n;2;r;g;b
                for (int i = 0; i < 4; ++i) { ++p; number(); }
            }
            continue;
        }
        ++p;
        if (c == '$') { x = 0; continue; }
        if (c == '-') { x = 0; ++band; continue; }
        int count = 1;
        char code = c;
        if (c == '!') { count = number(); code = out[p++]; }
        EXPECT_TRUE(code >= 63 && code <= 126) << int(code);
        for (int i = 0; i < count; ++i, ++x) {
            for (int r = 0; r < 6; ++r) {
                if (!(((code - 63) >> r) & 1)) continue;
                const int y = band * 6 + r;
                EXPECT_TRUE(y < img.height && x < img.width) << x << "," << y;
                if (y < img.height && x < img.width) img.colour[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = colour;
            }
        }
    }
    return img;
}

TEST(Sixel, DecodesToTheRowDoubledSurfaceAtTheScaleThatFits) {
    struct Case {
        int cell_width, cell_height, columns, rows, scale;
    };
    const Case cases[] = {
        {0, 0, 80, 25, 1},    // cell size unknown
        {10, 20, 80, 25, 1},  // 800x480: exactly one 640x400 fits
        {16, 32, 80, 25, 1},  // width would allow 2, the 24 rows do not
        {20, 40, 80, 25, 2},  // 1600x960
        {24, 50, 80, 25, 3},  // 1920x1200
        {6, 12, 80, 25, 1},   // too small for any whole scale: still 1
    };
    const Surface s = timing_like_frame();
    for (const Case& c : cases) {
        TerminalCaps caps;
        caps.sixel = true;
        caps.cell_width = c.cell_width;
        caps.cell_height = c.cell_height;
        caps.columns = c.columns;
        caps.rows = c.rows;
        const SixelImage img = decode_sixel(encode_sixel(s, caps));
        ASSERT_EQ(img.width, 640 * c.scale) << c.cell_width << "x" << c.cell_height;
        ASSERT_EQ(img.height, 400 * c.scale);
        for (int y = 0; y < img.height; ++y) {
            for (int x = 0; x < img.width; ++x) {
                const int want = s.pixel(x / c.scale, y / (2 * c.scale)) ? 1 : 0;
                ASSERT_EQ(img.colour[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], want)
                    << x << "," << y << " at scale " << c.scale;
            }
        }
    }
}

TEST(Sixel, NoiseDecodesAndTheTimingFrameStaysWithinItsBudget) {
    const Surface noise = noise_frame(7);
    const SixelImage img = decode_sixel(encode_sixel(noise, TerminalCaps{}));
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(img.colour[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], noise.pixel(x, y / 2) ? 1 : 0);
    EXPECT_LE(encode_sixel(timing_like_frame(), TerminalCaps{}).size(), 16000u);
}

// ---- braille --------------------------------------------------------------------------------

// Dot (column 0..159, row 0..99) of a cell grid.
bool dot(const CellGrid& cells, int x, int y) {
    static constexpr std::uint8_t kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    const char32_t c = cells[static_cast<std::size_t>(y / 4)][static_cast<std::size_t>(x / 2)];
    if (c == U' ') return false;
    EXPECT_TRUE(c >= 0x2800 && c <= 0x28FF) << static_cast<unsigned>(c);
    return (c - 0x2800) & kBit[y % 4][x % 2];
}

TEST(Braille, EachDotIsTheOrOfItsFourByTwoBlock) {
    const Surface s = noise_frame(11);
    CellGrid cells;
    render_braille(s, cells);
    for (int dy = 0; dy < 100; ++dy) {
        for (int dx = 0; dx < 160; ++dx) {
            bool any = false;
            for (int y = 2 * dy; y < 2 * dy + 2; ++y)
                for (int x = 4 * dx; x < 4 * dx + 4; ++x) any = any || s.pixel(x, y);
            ASSERT_EQ(dot(cells, dx, dy), any) << dx << "," << dy;
        }
    }
}

TEST(Braille, SinglePixelsLightTheirOwnDot) {
    struct Case {
        int x, y, dot_x, dot_y;
    };
    const Case cases[] = {{0, 0, 0, 0}, {3, 1, 0, 0}, {4, 0, 1, 0}, {7, 7, 1, 3}, {639, 199, 159, 99}, {330, 120, 82, 60}};
    for (const Case& c : cases) {
        Surface s;
        s.set_pixel(c.x, c.y, true);
        CellGrid cells;
        render_braille(s, cells);
        int lit = 0;
        for (int dy = 0; dy < 100; ++dy)
            for (int dx = 0; dx < 160; ++dx) lit += dot(cells, dx, dy);
        EXPECT_EQ(lit, 1);
        EXPECT_TRUE(dot(cells, c.dot_x, c.dot_y)) << c.x << "," << c.y;
    }
}

TEST(Braille, TextsBecomeCharactersAndLeaveNoDotsBehind) {
    const Surface s = timing_like_frame(); // title at (211, 5): cells 26.. of row 0, glyphs reach row 1
    CellGrid cells;
    render_braille(s, cells);
    const std::string title = "JEX LOGIC ANALYZER - TIMING";
    for (std::size_t i = 0; i < title.size(); ++i) EXPECT_EQ(cells[0][26 + i], static_cast<char32_t>(title[i]));
    for (int column = 0; column < 80; ++column) EXPECT_EQ(cells[1][static_cast<std::size_t>(column)], U' ') << column;
    EXPECT_NE(cells[5][10], U' '); // waveform rows keep their dots
}

TEST(Presenter, KittyThenSixelThenBraille) {
    TerminalCaps caps;
    EXPECT_EQ(choose_presenter(caps), PresenterKind::braille);
    caps.sixel = true;
    EXPECT_EQ(choose_presenter(caps), PresenterKind::sixel);
    caps.kitty = true;
    EXPECT_EQ(choose_presenter(caps), PresenterKind::kitty);
}

} // namespace
} // namespace jex::graphics
