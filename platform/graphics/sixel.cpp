#include <algorithm>
#include <array>

#include "platform/graphics/presenters.h"

namespace jex::graphics {
namespace {

constexpr int kBandRows = 6;

// Whole-number scale of the row-doubled 640x400 picture that fits the text area less one row,
// so the picture never reaches the last row and scrolls the screen.
int sixel_scale(const TerminalCaps& caps) {
    if (caps.cell_width <= 0 || caps.cell_height <= 0) return 1;
    const int width = caps.cell_width * caps.columns;
    const int height = caps.cell_height * std::max(caps.rows - 1, 1);
    return std::max(1, std::min(width / Surface::kWidth, height / (2 * Surface::kHeight)));
}

void append_number(std::string& out, int n) { out += std::to_string(n); }

void append_run(std::string& out, std::uint8_t code, int count) {
    const char c = static_cast<char>(63 + code);
    if (count > 3) {
        out += '!';
        append_number(out, count);
        out += c;
    } else {
        out.append(static_cast<std::size_t>(count), c);
    }
}

// One colour's line of a band, trailing empty columns left out. False when it would be empty.
bool append_colour(std::string& out, int colour, const std::array<std::uint8_t, Surface::kWidth>& codes, int scale) {
    int end = Surface::kWidth;
    while (end > 0 && codes[static_cast<std::size_t>(end - 1)] == 0) --end;
    if (end == 0) return false;
    out += '#';
    append_number(out, colour);
    for (int x = 0; x < end;) {
        int run = x + 1;
        while (run < end && codes[static_cast<std::size_t>(run)] == codes[static_cast<std::size_t>(x)]) ++run;
        append_run(out, codes[static_cast<std::size_t>(x)], (run - x) * scale);
        x = run;
    }
    return true;
}

// Six-bit column codes of the band's lit pixels, and the bits of rows inside the picture.
std::uint8_t band_codes(const Surface& surface, int band, int scale, int height,
                        std::array<std::uint8_t, Surface::kWidth>& codes) {
    codes.fill(0);
    std::uint8_t rows_inside = 0;
    const auto& bits = surface.bits();
    for (int r = 0; r < kBandRows; ++r) {
        const int y = band * kBandRows + r;
        if (y >= height) break;
        rows_inside = static_cast<std::uint8_t>(rows_inside | (1 << r));
        const std::size_t row = static_cast<std::size_t>(y / (2 * scale)) * Surface::kBytesPerRow;
        for (int b = 0; b < Surface::kBytesPerRow; ++b) {
            const std::uint8_t byte = bits[row + static_cast<std::size_t>(b)];
            if (!byte) continue;
            for (int bit = 0; bit < 8; ++bit)
                if ((byte >> (7 - bit)) & 1) codes[static_cast<std::size_t>(b * 8 + bit)] |= static_cast<std::uint8_t>(1 << r);
        }
    }
    return rows_inside;
}

} // namespace

std::string encode_sixel(const Surface& surface, const TerminalCaps& caps) {
    const int scale = sixel_scale(caps);
    const int width = Surface::kWidth * scale, height = 2 * Surface::kHeight * scale;
    std::string out = "\033P0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height) +
                      "#0;2;0;0;0#1;2;100;100;100";
    out.reserve(16384);
    std::array<std::uint8_t, Surface::kWidth> lit{};
    const int bands = (height + kBandRows - 1) / kBandRows;
    for (int band = 0; band < bands; ++band) {
        // The whole band in black first, then the lit pixels painted over it: the black costs a
        // few bytes instead of one run per level change.
        const std::uint8_t inside = band_codes(surface, band, scale, height, lit);
        out += "#0";
        append_run(out, inside, width);
        std::string lit_line;
        if (append_colour(lit_line, 1, lit, scale)) {
            out += '$';
            out += lit_line;
        }
        if (band + 1 < bands) out += '-';
    }
    out += "\033\\";
    return out;
}

} // namespace jex::graphics
