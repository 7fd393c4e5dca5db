// Each encoder's output decoded back to pixels and compared with the surface it was given.
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "platform/graphics/presenters.h"

namespace jex::graphics {
namespace {

// A frame like the timing view's: title and readout texts, 16 waveform rows, a cursor.
Surface timing_like_frame() {
    Surface s;
    // The 72 pixels on row 8 stand in for the glyphs of the title below: 27 characters of 8 pixels
    // from x 211 end at 427, and row 8 lies inside the text's rows 5 to 12.
    for (int x = 211; x < 427; x += 3) s.set_pixel(x, 8, true);
    s.texts().push_back({211, 5, "JEX LOGIC ANALYZER - TIMING"});
    for (int n = 0; n < 16; ++n) {
        for (int i = 0; i < 309; ++i) {
            // Row n shows bit n of a counter that steps every second i, so row 0 toggles every 4
            // pixels and row 1 every 8. The counter ends at 154, which leaves rows 8 to 15 low
            // throughout.
            const bool high = ((i / 2) >> n) & 1;
            const int y = 10 * n + (high ? 43 : 47);
            s.set_pixel(2 * i + 20, y, true);
            s.set_pixel(2 * i + 21, y, true);
        }
    }
    // XOR turns a crossed waveform pixel dark, and a second XOR of the same column restores it.
    // The update tests rely on this to move the cursor without redrawing the waveforms.
    for (int y = 40; y < 200; ++y) s.xor_pixel(330, y);
    return s;
}

// The fixed seed makes the same frame on every run. About one pixel in five is lit, without long
// runs or repeats, so it compresses badly and changes nearly everywhere against the timing frame.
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

// Splits a whole-frame stream into its chunks, each ESC _ G, control keys, a semicolon, base64
// text and ESC \. The checks are non-fatal, so a wrong introducer is reported with its offset and
// parsing goes on.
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
            // While the first chunk is read chunk_sizes is still empty, so its keys are stored
            // whether they come before or after m. In later chunks both lists are filled and any
            // key but m is dropped.
            if (k == "m") f.more.push_back(v);
            else if (f.more.empty() || f.chunk_sizes.empty()) f.keys[k] = v;
            p = comma + 1;
        }
        // This is the length in base64 characters, without control keys and escapes, which is the
        // amount that decode_kitty holds against the protocol's limit.
        f.chunk_sizes.push_back(end - semi - 1);
        f.payload += out.substr(semi + 1, end - semi - 1);
        at = end + 2;
    }
    return f;
}

// Expects the payloads of all chunks already joined: decoding stops at the first '=', so padding
// in the middle would cut the PNG short.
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
        // Bits already written out stay in acc and fall off the top of the unsigned value as it
        // shifts; bits counts those still owed. For "TW", 19 and 22 give 1238 with 12 bits, and
        // 1238 >> 4 is 77, the letter M, with 4 bits left over.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return out;
}

// The PNG's pixels, one byte each (0 or 255); width and height from its header.
struct Png {
    int width = 0, height = 0;
    std::vector<std::uint8_t> grey;
    // There is no range check, so the caller keeps x and y inside the picture. The index works
    // because decode_png asks for rows without padding.
    bool lit(int x, int y) const { return grey[static_cast<std::size_t>(y * width + x)] > 127; }
};

Png decode_png(const std::vector<std::uint8_t>& data) {
    Png png;
    png_image image{};
    // The version has to be set, and the rest zeroed, before libpng's simplified reader is called,
    // or it refuses the structure.
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, data.data(), data.size()));
    // Reading the header fills in the file's own format. Overwriting it here, before the size is
    // computed and the pixels are read, makes libpng deliver one grey byte a pixel whatever the
    // bit depth of the file.
    image.format = PNG_FORMAT_GRAY;
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
    png.grey.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top row first.
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, png.grey.data(), 0, nullptr));
    return png;
}

// The control keys and the decoded PNG of a frame, its chunks checked on the way.
Png decode_kitty(const std::string& out, std::map<std::string, std::string>& keys) {
    const KittyFrame f = parse_kitty(out);
    keys = f.keys;
    EXPECT_FALSE(f.more.empty());
    // The last chunk carries m=0 and those before it m=1, so a frame of one chunk must say 0. A
    // terminal would go on waiting for data after a final 1.
    for (std::size_t i = 0; i < f.more.size(); ++i) EXPECT_EQ(f.more[i], i + 1 < f.more.size() ? "1" : "0");
    for (std::size_t n : f.chunk_sizes) EXPECT_LE(n, 4096u);
    return decode_png(unbase64(f.payload));
}

// Sets just the four sizes. Protocol flags and graphics limits keep their defaults; tests that
// depend on them set them on the returned value.
TerminalCaps cells(int width, int height, int columns = 80, int rows = 25) {
    TerminalCaps caps;
    caps.cell_width = width;
    caps.cell_height = height;
    caps.columns = columns;
    caps.rows = rows;
    return caps;
}

// A resampled picture keeps every lit surface pixel (within a pixel of where it belongs), and
// lights nothing far from one.
template <typename Lit>
void expect_resampled(const Surface& s, int width, int height, Lit lit) {
    // Looks at the 3 x 3 pixels around a point, clipped to the picture, to forgive the rounding of
    // the scaled position.
    auto lit_near = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < width && y + dy < height && lit(x + dx, y + dy)) return true;
        return false;
    };
    for (int y = 0; y < Surface::kHeight; ++y)
        for (int x = 0; x < Surface::kWidth; ++x)
            if (s.pixel(x, y)) {
                // At 560 x 350 the surface's last pixel (639, 199) maps to (559, 348), still
                // inside the picture. A failed assertion returns from this helper alone; the
                // calling test carries on with its next case.
                ASSERT_TRUE(lit_near(x * width / 640, y * height / 200)) << "surface " << x << "," << y;
            }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!lit(x, y)) continue;
            // The way back rounds down too, and in a shrunk picture one pixel spans more than one
            // surface pixel: at 560 wide, x 559 gives 638 but covers almost up to 640. That is why
            // the search below reaches 2 to the right and down but 1 to the left and up.
            const int sx = x * 640 / width, sy = y * 200 / height;
            bool near = false;
            for (int dy = -1; dy <= 2 && !near; ++dy)
                for (int dx = -1; dx <= 2 && !near; ++dx) {
                    const int px = sx + dx, py = sy + dy;
                    near = px >= 0 && py >= 0 && px < 640 && py < 200 && s.pixel(px, py);
                }
            ASSERT_TRUE(near) << "picture " << x << "," << y;
        }
    }
}

TEST(Kitty, PlacedOnCellsThatHoldAWholeScaleOrShownPixelForPixel) {
    struct Case {
        TerminalCaps caps;
        int scale; // 0: resampled
        // The size of the picture itself, without the padding that fills up its last cells. On 9 x
        // 20 cells 640 pixels need 72 columns, so the image is 648 wide while the width here stays
        // 640.
        int width, height; // on the screen
    };
    const Case cases[] = {
        {cells(8, 16), 1, 640, 400},              // exactly 80x25
        {cells(9, 20, 88, 28), 1, 640, 400},      // image padded to 648 x 200 on 72 x 20 cells
        {cells(10, 21), 1, 640, 400},             // 420 rows of cells: padded to 210 rows
        {cells(9, 19, 72, 25), 1, 640, 400},      // odd cell height: an even number of rows
        {cells(16, 32), 2, 1280, 800},
        {cells(19, 41, 100, 30), 2, 1280, 800},
        {cells(7, 15), 0, 560, 350},              // smaller than 640x400
    };
    const Surface s = timing_like_frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.caps.cell_width) + "x" + std::to_string(c.caps.cell_height));
        std::map<std::string, std::string> keys;
        const Png png = decode_kitty(encode_kitty(s, c.caps), keys);
        // a=T sends and shows in one go and f=100 announces a PNG. C=1 leaves the cursor where it
        // is, and q=2 stops the terminal from answering, which would arrive as keyboard input.
        EXPECT_EQ(keys["a"], "T");
        EXPECT_EQ(keys["f"], "100");
        EXPECT_EQ(keys["C"], "1");
        EXPECT_EQ(keys["q"], "2");
        // A missing key reads as an empty string, on which stoi throws, so the test fails here
        // instead of going on with a made-up size.
        const int columns = std::stoi(keys["c"]), rows = std::stoi(keys["r"]);
        EXPECT_LE(columns, c.caps.columns);
        EXPECT_LE(rows, c.caps.rows);
        // The cells' pixels are a whole multiple of the image's: every line as wide as the next.
        const int screen_x = columns * c.caps.cell_width, screen_y = rows * c.caps.cell_height;
        // Fatal, because the scales below are whole-number divisions. With 10 x 21 cells, 20 rows
        // make 420 screen rows, exactly twice the 210 rows of the padded image.
        ASSERT_EQ(screen_x % png.width, 0);
        ASSERT_EQ(screen_y % png.height, 0);
        const int sx = screen_x / png.width, sy = screen_y / png.height;
        if (c.scale > 0) {
            EXPECT_EQ(sx, c.scale);
            // Surface pixels are twice as tall as wide on the screen: 640 x 200 is shown as 640 x
            // 400 at scale 1. The terminal does this stretching, so the PNG holds each surface row
            // once.
            EXPECT_EQ(sy, 2 * c.scale);
            // Covers the padding as well, which must be dark. The range test comes first so that
            // the surface is not asked for a pixel outside its 640 x 200.
            for (int y = 0; y < png.height; ++y)
                for (int x = 0; x < png.width; ++x)
                    ASSERT_EQ(png.lit(x, y), x < 640 && y < 200 && s.pixel(x, y)) << x << "," << y;
        } else {
            EXPECT_EQ(sx, 1);
            EXPECT_EQ(sy, 1);
            expect_resampled(s, c.width, c.height, [&](int x, int y) { return png.lit(x, y); });
        }
        const PictureFit fit = fit_kitty(c.caps);
        EXPECT_EQ(fit.width, c.width);
        EXPECT_EQ(fit.height, c.height);
    }
}

TEST(Kitty, TimingFrameWithinItsBudgetNoiseInManyChunks) {
    EXPECT_LE(encode_kitty(timing_like_frame(), cells(8, 16)).size(), 1500u);
    const Surface noise = noise_frame(3);
    const std::string out = encode_kitty(noise, cells(8, 16));
    // More than two chunks means there is a first, a middle and a last one, so the continuation
    // rule is tried in full.
    EXPECT_GT(parse_kitty(out).chunk_sizes.size(), 2u);
    std::map<std::string, std::string> keys;
    const Png png = decode_kitty(out, keys);
    // On 8 x 16 cells the picture fills 80 x 25 cells exactly, so there is no padding and image
    // and surface coordinates agree.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(png.lit(x, y), noise.pixel(x, y)) << x << "," << y;
}

// Not even the cursor move may be sent; the result is wholly empty.
TEST(Kitty, NothingWhenTheCellSizeIsUnknown) { EXPECT_EQ(encode_kitty(timing_like_frame(), TerminalCaps{}), ""); }

// Plays a kitty stream onto `image` as the terminal would: a=T replaces it, a=f pastes the
// PNG it carries at x, y. Returns the actions in order.
std::vector<std::string> play_kitty(const std::string& out, Png& image) {
    std::vector<std::string> actions;
    // The cursor move is optional here, unlike in parse_kitty, because an update that patches the
    // image in place need not begin with one.
    std::size_t at = out.rfind("\033[H", 0) == 0 ? 3 : 0;
    std::map<std::string, std::string> keys;
    std::string payload;
    while (at < out.size()) {
        EXPECT_EQ(out.compare(at, 3, "\033_G"), 0) << at;
        const std::size_t semi = out.find(';', at), end = out.find("\033\\", at);
        const std::string control = out.substr(at + 3, semi - at - 3);
        std::map<std::string, std::string> chunk;
        for (std::size_t p = 0; p < control.size();) {
            // For the last key find returns npos, the largest size_t, which min turns into the end
            // of the string.
            std::size_t comma = std::min(control.find(',', p), control.size());
            const std::string kv = control.substr(p, comma - p);
            chunk[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
            p = comma + 1;
        }
        // An empty payload marks the first chunk of a picture. Its keys are kept for the whole
        // picture, since later chunks may carry nothing but m; clearing the payload after decoding
        // is what readies this for the next picture.
        if (payload.empty()) keys = chunk;
        payload += out.substr(semi + 1, end - semi - 1);
        at = end + 2;
        // A chunk without m yields an empty string and so counts as the last one.
        if (chunk["m"] == "1") continue;
        const Png png = decode_png(unbase64(payload));
        payload.clear();
        actions.push_back(keys["a"]);
        if (keys["a"] == "T") {
            image = png;
            continue;
        }
        const int x0 = std::stoi(keys["x"]), y0 = std::stoi(keys["y"]);
        EXPECT_EQ(keys["i"], "7");
        // With r=1 the patch edits the first frame in place; without it a=f would add a new
        // animation frame.
        EXPECT_EQ(keys["r"], "1");
        // Dark pixels are copied as well as lit ones, which is how an old cursor gets wiped. The
        // patch must lie inside an image that an earlier a=T has set up, as nothing here checks
        // the range.
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                image.grey[static_cast<std::size_t>((y0 + y) * image.width + x0 + x)] = png.grey[static_cast<std::size_t>(y * png.width + x)];
    }
    return actions;
}

void expect_image_shows(const Png& image, const Surface& s) {
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(image.lit(x, y), s.pixel(x, y)) << x << "," << y;
}

TEST(Kitty, UpdatesSendOnlyWhatChangedAndAddUpToTheSurface) {
    Surface s = timing_like_frame();
    TerminalCaps caps = cells(8, 16);
    // Two memories run side by side: shown is what the encoder believes is on the screen, image
    // what a terminal would really hold. Every non-empty update has to be played once and in
    // order, or the two drift apart.
    KittyShown shown;
    Png image;
    EXPECT_EQ(play_kitty(encode_kitty_update(s, caps, shown), image), std::vector<std::string>{"T"});
    expect_image_shows(image, s);
    EXPECT_EQ(encode_kitty_update(s, caps, shown), ""); // nothing changed
    // Cursor steps with a new readout each: the cursor's columns and the readout band only.
    for (int step = 0; step < 5; ++step) {
        for (int y = 40; y < 200; ++y) {
            // Step 0 erases the frame's own cursor at 330 and draws one at 332, step 1 erases 332
            // and draws 334, and so on.
            s.xor_pixel(330 + 2 * step, y);
            s.xor_pixel(332 + 2 * step, y);
        }
        for (int x = 131; x < 507; ++x)
            for (int y = 20; y < 28; ++y) s.set_pixel(x, y, (x * 7 + y * 3 + step) % 5 == 0);
        const std::string update = encode_kitty_update(s, caps, shown);
        // One patch for the readout band, rows 20 to 27, and one for the cursor, rows 40 to 199. A
        // single rectangle around both would resend mostly unchanged waveforms and break the size
        // limit's purpose.
        EXPECT_EQ(play_kitty(update, image), (std::vector<std::string>{"f", "f"}));
        EXPECT_LE(update.size(), 600u);
        expect_image_shows(image, s);
    }
    // A new window of samples, or a new fit: the whole frame.
    const Surface noise = noise_frame(5);
    EXPECT_EQ(play_kitty(encode_kitty_update(noise, caps, shown), image), std::vector<std::string>{"T"});
    expect_image_shows(image, noise);
    // The surface is the one just sent, so it is the changed cell size alone that has to force a
    // whole frame.
    EXPECT_EQ(play_kitty(encode_kitty_update(noise, cells(16, 32), shown), image), std::vector<std::string>{"T"});
}

// ---- sixel ----------------------------------------------------------------------------------

struct SixelImage {
    int width = 0, height = 0;
    std::vector<std::vector<int>> colour; // -1 where nothing was painted
};

// Paints the bands of a sixel picture into a grid of colour numbers. It needs a non-empty stream:
// on an empty one size() - 2 would wrap round and substr would throw.
SixelImage decode_sixel(const std::string& out) {
    SixelImage img;
    // The 1 among the parameters tells the terminal to leave unset pixels as they were. The
    // decoder keeps such pixels at -1 so that tests can tell them from pixels painted dark.
    const std::string head = "\033P0;1;0q\"1;1;";
    EXPECT_EQ(out.rfind(head, 0), 0u);
    EXPECT_EQ(out.substr(out.size() - 2), "\033\\");
    std::size_t p = head.size();
    // Reads digits from p onwards and leaves p on the first character after them; without digits
    // it gives 0 and does not move.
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
                // The colour's components are skipped. Tests compare by colour number alone, 1 for
                // lit and 0 for dark, and a definition leaves its colour selected.
                for (int i = 0; i < 4; ++i) { ++p; number(); }
            }
            continue;
        }
        ++p;
        // '$' goes back to the left edge of the same band so that another colour can be laid over
        // it; '-' starts the next band, six rows down.
        if (c == '$') { x = 0; continue; }
        if (c == '-') { x = 0; ++band; continue; }
        int count = 1;
        char code = c;
        if (c == '!') { count = number(); code = out[p++]; }
        EXPECT_TRUE(code >= 63 && code <= 126) << int(code);
        for (int i = 0; i < count; ++i, ++x) {
            for (int r = 0; r < 6; ++r) {
                // The lowest bit is the top row of the band. '@' is 64 - 63 = 1 and paints the top
                // row alone, so "!3@" in band 2 sets three pixels on row 12; '~' gives 63, all six
                // rows.
                if (!(((code - 63) >> r) & 1)) continue;
                const int y = band * 6 + r;
                // A 400-row picture ends four rows into its last band, so the two lowest rows
                // there must stay unset. The check reports a stray pixel and the condition below
                // keeps it out of the grid.
                EXPECT_TRUE(y < img.height && x < img.width) << x << "," << y;
                if (y < img.height && x < img.width) img.colour[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = colour;
            }
        }
    }
    return img;
}

TEST(Sixel, DecodesToTheRowDoubledSurfaceAtTheLargestScaleThatFits) {
    struct Case {
        TerminalCaps caps;
        int graphics_width, graphics_height; // the terminal's limit, 0: not told
        int scale;                           // 0: resampled to width x height
        // The fit leaves the last row of cells free and keeps 640:400, rounding down. Cells of 6 x
        // 12 leave 24 * 12 = 288 rows, hence 288 * 640 / 400 = 460 wide and 460 * 400 / 640 = 287
        // high.
        int width, height;
    };
    const Case cases[] = {
        {cells(10, 20), 0, 0, 1, 640, 400},        // 800x480: 768x480 would be hardly bigger
        {cells(16, 32), 0, 0, 0, 1228, 767},       // 1280x768: far more than one 640x400
        {cells(20, 40), 0, 0, 2, 1280, 800},       // 1600x960
        {cells(24, 50), 0, 0, 3, 1920, 1200},      // 1920x1200
        {cells(20, 40), 1000, 1000, 0, 1000, 625}, // the terminal's own limit (xterm's)
        {cells(20, 40), 760, 1000, 1, 640, 400},   // 760 wide would be hardly bigger
        {cells(6, 13), 0, 0, 0, 480, 300},         // xterm's bitmap font: 480 x 312 usable
        {cells(6, 12), 0, 0, 0, 460, 287},         // the rows decide
        {cells(10, 20), 500, 1000, 0, 500, 312},   // a limit below 640
    };
    const Surface s = timing_like_frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.caps.cell_width) + "x" + std::to_string(c.caps.cell_height));
        TerminalCaps caps = c.caps;
        caps.sixel = true;
        caps.graphics_width = c.graphics_width;
        caps.graphics_height = c.graphics_height;
        const SixelImage img = decode_sixel(encode_sixel(s, caps));
        ASSERT_EQ(img.width, c.width);
        ASSERT_EQ(img.height, c.height);
        // Never reaches the last row of cells, never beyond the limit.
        EXPECT_LE(img.height, caps.cell_height * (caps.rows - 1));
        if (c.graphics_width) {
            EXPECT_LE(img.width, c.graphics_width);
        }
        auto lit = [&](int x, int y) { return img.colour[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == 1; };
        // Needed before the comparisons that follow: lit takes -1 for dark, so an unpainted pixel
        // would pass there unnoticed.
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                ASSERT_NE(img.colour[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], -1) << "unpainted " << x << "," << y;
        if (c.scale > 0) {
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    ASSERT_EQ(lit(x, y), s.pixel(x / c.scale, y / (2 * c.scale))) << x << "," << y;
        } else {
            expect_resampled(s, c.width, c.height, lit);
        }
    }
}

TEST(Sixel, NoiseDecodesAndTheTimingFrameStaysWithinItsBudget) {
    const Surface noise = noise_frame(7);
    const SixelImage img = decode_sixel(encode_sixel(noise, cells(10, 20)));
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(img.colour[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)], noise.pixel(x, y / 2) ? 1 : 0);
    // The limit is far above kitty's 1500 because sixel has nothing but repeat counts to shorten
    // the data, where a PNG is deflated.
    EXPECT_LE(encode_sixel(timing_like_frame(), cells(10, 20)).size(), 16000u);
}

TEST(Sixel, NothingWhenTheCellSizeIsUnknownOrTheWindowTiny) {
    EXPECT_EQ(encode_sixel(timing_like_frame(), TerminalCaps{}), "");
    // Cells of 3 x 6 leave 240 x 144 pixels above the last row, and no picture is expected at that
    // size.
    EXPECT_EQ(encode_sixel(timing_like_frame(), cells(3, 6)), "");
}

// Plays a sixel update onto `shown` (width x height, -1 unpainted) as a terminal would: each
// picture drawn with its top left at the cell the move before it names. Returns how many
// pictures there were and whether the first was a whole frame (after ESC [ H).
struct SixelPlay {
    int pictures = 0;
    bool whole = false;
};
SixelPlay play_sixel(const std::string& out, const TerminalCaps& caps, std::vector<std::vector<int>>& shown) {
    SixelPlay play;
    for (std::size_t at = 0; at < out.size();) {
        EXPECT_EQ(out.compare(at, 2, "\033["), 0) << at;
        // Sixel data may contain an H of its own, but the first one after ESC [ ends the cursor
        // move.
        const std::size_t h = out.find('H', at), end = out.find("\033\\", at);
        int row = 1, column = 1;
        // ESC [ H without numbers means row 1, column 1, the values already set.
        if (h > at + 2) std::sscanf(out.c_str() + at + 2, "%d;%d", &row, &column);
        if (play.pictures == 0) play.whole = h == at + 2;
        const SixelImage image = decode_sixel(out.substr(h + 1, end + 2 - h - 1));
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const int colour = image.colour[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                // Cell positions count from 1. With 10 x 20 cells, row 3 and column 5 put the
                // picture's corner at pixel (40, 40).
                const std::size_t sy = static_cast<std::size_t>((row - 1) * caps.cell_height + y), sx = static_cast<std::size_t>((column - 1) * caps.cell_width + x);
                // Unpainted pixels keep what was there. Pixels past the edge are ignored because
                // whole cells can overhang the frame: on 6 x 13 cells a 300-row picture ends one
                // row into its 24th row of cells.
                if (colour >= 0 && sy < shown.size() && sx < shown[sy].size()) shown[sy][sx] = colour;
            }
        ++play.pictures;
        at = end + 2;
    }
    return play;
}

// After the first frame only the cells that changed go, each rectangle a picture of its own at
// its cell; together they show what a whole frame would, at every kind of fit.
TEST(Sixel, UpdatesByChangedCellsAddUpToTheWholeFrame) {
    // The first three are, by the table above, scale 1, scale 2 and a picture shrunk to 480 x 300,
    // where one changed surface pixel can touch neighbouring picture pixels and so another cell.
    for (const TerminalCaps& fit_caps : {cells(10, 20), cells(20, 40), cells(6, 13), cells(13, 27)}) {
        SCOPED_TRACE(std::to_string(fit_caps.cell_width) + "x" + std::to_string(fit_caps.cell_height));
        TerminalCaps caps = fit_caps;
        caps.sixel = true;
        Surface s = timing_like_frame();
        SixelShown shown_state;
        // Encoded once on the side for its size; the first update is played onto a grid that
        // starts wholly unpainted.
        const SixelImage first = decode_sixel(encode_sixel(s, caps));
        std::vector<std::vector<int>> shown(static_cast<std::size_t>(first.height), std::vector<int>(static_cast<std::size_t>(first.width), -1));
        const SixelPlay opening = play_sixel(encode_sixel_update(s, caps, shown_state), caps, shown);
        EXPECT_TRUE(opening.whole);
        EXPECT_EQ(opening.pictures, 1);
        EXPECT_EQ(encode_sixel_update(s, caps, shown_state), ""); // nothing changed
        for (int step = 0; step < 6; ++step) {
            for (int y = 40; y < 200; ++y) {
                s.xor_pixel(330 + 2 * step, y);
                s.xor_pixel(332 + 2 * step, y);
            }
            // The 49-pixel stretch moves on by 40 each step, so it overlaps the last one by 9
            // pixels and changes different cells each time, while what was drawn earlier has to
            // stay.
            for (int x = 131 + 40 * step; x < 180 + 40 * step; ++x)
                for (int y = 20; y < 28; ++y) s.set_pixel(x, y, (x * 7 + y * 3 + step) % 5 == 0);
            const std::string update = encode_sixel_update(s, caps, shown_state);
            const SixelPlay play = play_sixel(update, caps, shown);
            EXPECT_FALSE(play.whole);
            EXPECT_LE(update.size(), encode_sixel(s, caps).size() / 2);
            // Compares colour numbers over the entire picture, so a cell left stale, shifted or
            // unpainted by any step so far shows up here.
            EXPECT_EQ(shown, decode_sixel(encode_sixel(s, caps)).colour) << "step " << step;
        }
        // A new window of samples: shorter as a whole frame.
        const Surface noise = noise_frame(9);
        EXPECT_TRUE(play_sixel(encode_sixel_update(noise, caps, shown_state), caps, shown).whole);
        EXPECT_EQ(shown, decode_sixel(encode_sixel(noise, caps)).colour);
    }
}

// ---- braille --------------------------------------------------------------------------------

// Dot (column 0..159, row 0..99) of a cell grid.
bool dot(const CellGrid& cells, int x, int y) {
    static constexpr std::uint8_t kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    const char32_t c = cells.at(x / 2, y / 4);
    // A cell without dots may be a plain space. Any other character outside the braille block
    // fails the check below, so this is for cells that hold no text.
    if (c == U' ') return false;
    EXPECT_TRUE(c >= 0x2800 && c <= 0x28FF) << static_cast<unsigned>(c);
    return (c - 0x2800) & kBit[y % 4][x % 2];
}

TEST(Braille, EachDotIsTheOrOfItsFourByTwoBlock) {
    const Surface s = noise_frame(11);
    CellGrid cells;
    render_braille(s, 80, 25, cells);
    for (int dy = 0; dy < 100; ++dy) {
        for (int dx = 0; dx < 160; ++dx) {
            bool any = false;
            // Each dot stands for 4 x 2 surface pixels: dot (82, 60) covers x 328 to 331 and y 120
            // to 121. With a fifth of the pixels lit, roughly one block in six is wholly dark, so
            // both outcomes are tried.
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
        render_braille(s, 80, 25, cells);
        int lit = 0;
        for (int dy = 0; dy < 100; ++dy)
            for (int dx = 0; dx < 160; ++dx) lit += dot(cells, dx, dy);
        // Counting all dots shows that the pixel did not spill into a neighbour, which checking
        // the expected dot alone would miss.
        EXPECT_EQ(lit, 1);
        EXPECT_TRUE(dot(cells, c.dot_x, c.dot_y)) << c.x << "," << c.y;
    }
}

TEST(Braille, TextsBecomeCharactersAndLeaveNoDotsBehind) {
    const Surface s = timing_like_frame(); // title at (211, 5): cells 26.. of row 0, glyphs reach row 1
    CellGrid cells;
    render_braille(s, 80, 25, cells);
    const std::string title = "JEX LOGIC ANALYZER - TIMING";
    for (std::size_t i = 0; i < title.size(); ++i) EXPECT_EQ(cells.at(26 + static_cast<int>(i), 0), static_cast<char32_t>(title[i]));
    // The frame has pixels lit on row 8, which falls into this row of cells. They belong to the
    // title, now shown as characters, and must not remain as dots.
    for (int column = 0; column < 80; ++column) EXPECT_EQ(cells.at(column, 1), U' ') << column;
    // This cell covers x 80 to 87 and y 40 to 47, where the first waveform runs at y 43 and 47.
    EXPECT_NE(cells.at(10, 5), U' '); // waveform rows keep their dots
}

TEST(Presenter, KittyThenSixelThenBrailleWhereAPictureFits) {
    // The same caps gain one flag at a time, so sixel is still on when kitty wins, and both are on
    // when the unknown cell size overrules them.
    TerminalCaps caps = cells(10, 20);
    EXPECT_EQ(choose_presenter(caps), PresenterKind::braille);
    caps.sixel = true;
    EXPECT_EQ(choose_presenter(caps), PresenterKind::sixel);
    caps.kitty = true;
    EXPECT_EQ(choose_presenter(caps), PresenterKind::kitty);
    caps.cell_width = caps.cell_height = 0; // nothing sure about the size: the fallback
    EXPECT_EQ(choose_presenter(caps), PresenterKind::braille);
}

} // namespace
} // namespace jex::graphics
