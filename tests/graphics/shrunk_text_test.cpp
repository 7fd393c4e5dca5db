// The texts of a picture resampled down to fit a small window: every character stays readable,
// none turns into another or runs into its neighbour.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/font8x8.h"
#include "platform/graphics/font_small.h"
#include "platform/graphics/picture.h"

namespace jex::graphics {
namespace {

// Printable ASCII in two text rows at y 8 and 24, eight pixels a character from x 0.
constexpr int kFirstRowY = 8, kSecondRowY = 24;
int char_x(int k) { return 8 * (k % 80); }
int char_y(int k) { return k < 80 ? kFirstRowY : kSecondRowY; }

Surface all_characters() {
    Surface s;
    std::string rows[2];
    for (int k = 0; k < 95; ++k) {
        const char c = static_cast<char>(0x20 + k);
        rows[k < 80 ? 0 : 1] += c;
        const Glyph& g = glyph(c);
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col)
                if ((g[static_cast<std::size_t>(r)] >> (7 - col)) & 1) s.set_pixel(char_x(k) + col, char_y(k) + r, true);
    }
    s.texts().push_back({0, kFirstRowY, rows[0]});
    s.texts().push_back({0, kSecondRowY, rows[1]});
    return s;
}

using Bitmap = std::vector<std::vector<bool>>; // rows of pixels

// What the eye reads of a character: its pixels between the first and the last lit column,
// each run of equal rows once, without the blank rows above and below. A glyph drawn with each
// of its columns once and each of its rows once or more reads as the glyph itself.
Bitmap reading(const Bitmap& cell) {
    const std::size_t width = cell.empty() ? 0 : cell[0].size();
    std::size_t first = width, last = 0;
    for (const auto& row : cell)
        for (std::size_t x = 0; x < width; ++x)
            if (row[x]) first = std::min(first, x), last = std::max(last, x);
    Bitmap out;
    for (const auto& row : cell) {
        const std::vector<bool> r = first > last ? std::vector<bool>{} : std::vector<bool>(row.begin() + first, row.begin() + last + 1);
        if (out.empty() || out.back() != r) out.push_back(r);
    }
    auto blank = [](const std::vector<bool>& r) { return std::find(r.begin(), r.end(), true) == r.end(); };
    while (!out.empty() && blank(out.back())) out.pop_back();
    while (!out.empty() && blank(out.front())) out.erase(out.begin());
    return out;
}

Bitmap glyph_cell(char c) {
    Bitmap cell(8, std::vector<bool>(8));
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col) cell[r][col] = (glyph(c)[static_cast<std::size_t>(r)] >> (7 - col)) & 1;
    return cell;
}

Bitmap small_glyph_cell(char c) {
    Bitmap cell(kSmallGlyphRows, std::vector<bool>(kSmallGlyphWidth));
    for (int r = 0; r < kSmallGlyphRows; ++r)
        for (int col = 0; col < kSmallGlyphWidth; ++col)
            cell[r][col] = (small_glyph(c)[static_cast<std::size_t>(r)] >> (kSmallGlyphWidth - 1 - col)) & 1;
    return cell;
}

bool lit(const PictureRows& p, int x, int y) { return (p.row(y)[x / 8] >> (7 - x % 8)) & 1; }

// The screen pixels a surface rectangle covers in a picture of width x height.
Bitmap picture_cell(const PictureRows& p, int width, int height, int sx, int sy) {
    const int x0 = sx * width / Surface::kWidth, x1 = (sx + 8) * width / Surface::kWidth;
    const int y0 = sy * height / Surface::kHeight, y1 = (sy + 8) * height / Surface::kHeight;
    Bitmap cell;
    for (int y = y0; y < y1; ++y) {
        std::vector<bool> row;
        for (int x = x0; x < x1; ++x) row.push_back(lit(p, x, y));
        cell.push_back(row);
    }
    return cell;
}

// From 640 pixels down to half of it: characters 7.5 to 4 pixels wide. From 6 pixels a
// character is drawn exactly as the 8x8 font has it; below that as the small font has it.
TEST(ShrunkText, EveryCharacterStaysItselfAndApartFromItsNeighboursAtEverySmallFit) {
    const Surface s = all_characters();
    for (int width : {600, 560, 512, 484, 480, 440, 400, 360, 320}) {
        PictureFit fit;
        fit.width = width;
        fit.height = width * 400 / 640;
        std::vector<std::uint8_t> storage;
        const PictureRows p = picture_rows(s, fit, storage);
        std::set<Bitmap> seen;
        for (int k = 0; k < 95; ++k) {
            const char c = static_cast<char>(0x20 + k);
            const Bitmap cell = picture_cell(p, fit.width, fit.height, char_x(k), char_y(k));
            const bool full = cell[0].size() >= 6;
            EXPECT_EQ(reading(cell), reading(full ? glyph_cell(c) : small_glyph_cell(c))) << "'" << c << "' at width " << width;
            EXPECT_TRUE(seen.insert(cell).second) << "'" << c << "' looks like another character at width " << width;
            // The cell's last column stays dark: the next character never touches this one.
            if (k % 80 != 79) {
                for (const auto& row : cell) ASSERT_FALSE(row.back()) << "'" << c << "' at width " << width;
            }
        }
    }
}

// Only the texts are drawn anew: a trace line through the picture is resampled as before, and a
// picture the size of the surface or larger is left as it was.
TEST(ShrunkText, LinesAroundTheTextsStayAsResampled) {
    Surface s = all_characters();
    for (int x = 0; x < Surface::kWidth; ++x) s.set_pixel(x, 50, true);
    PictureFit fit;
    fit.width = 480;
    fit.height = 300;
    std::vector<std::uint8_t> storage;
    const PictureRows p = picture_rows(s, fit, storage);
    for (int x = 0; x < 480; ++x) ASSERT_TRUE(lit(p, x, 75)) << x;
    for (int x = 0; x < 480; ++x) ASSERT_FALSE(lit(p, x, 80)) << x;
    Surface plain;
    for (int x = 0; x < Surface::kWidth; x += 3) plain.set_pixel(x, 10, true);
    plain.texts().push_back({0, 100, "TIMING"}); // a text whose pixels are not there: nothing is drawn in its place alone
    fit.width = 1000;
    fit.height = 625;
    const PictureRows wide = picture_rows(plain, fit, storage);
    for (int x = 0; x < 1000; ++x) ASSERT_FALSE(lit(wide, x, 100 * 625 / 200 + 2)) << "widened pictures are resampled only";
}

// A label inside a box drawn over it in XOR (the chosen channel) stays dark on light: its
// cell, turned round, reads as the glyph.
TEST(ShrunkText, ALabelInAnInvertedBoxStaysDarkOnLight) {
    Surface s;
    const Glyph& g = glyph('7');
    for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 8; ++col)
            if ((g[static_cast<std::size_t>(r)] >> (7 - col)) & 1) s.set_pixel(16 + col, 40 + r, true);
    s.texts().push_back({16, 40, "7"});
    for (int y = 39; y < 49; ++y)
        for (int x = 14; x < 26; ++x) s.xor_pixel(x, y);
    for (int width : {480, 400}) {
        PictureFit fit;
        fit.width = width;
        fit.height = width * 400 / 640;
        std::vector<std::uint8_t> storage;
        const PictureRows p = picture_rows(s, fit, storage);
        Bitmap cell = picture_cell(p, fit.width, fit.height, 16, 40);
        for (auto& row : cell) row.flip();
        EXPECT_EQ(reading(cell), reading(width >= 480 ? glyph_cell('7') : small_glyph_cell('7'))) << width;
    }
}

} // namespace
} // namespace jex::graphics
