#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/picture.h"
#include "platform/graphics/presenters.h"

namespace jex::graphics {
namespace {

constexpr int kBandRows = 6;

void append_number(std::string& out, int n) {
    char digits[12];
    int at = sizeof digits;
    do {
        digits[--at] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0 && at > 0);
    out.append(digits + at, sizeof digits - static_cast<std::size_t>(at));
}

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
bool append_colour(std::string& out, int colour, const std::uint8_t* codes, int width, int repeat) {
    int end = width;
    while (end > 0 && codes[end - 1] == 0) --end;
    if (end == 0) return false;
    out += '#';
    append_number(out, colour);
    for (int x = 0; x < end;) {
        int run = x + 1;
        // Long runs (the level lines) are passed over eight columns at a time.
        const std::uint64_t same = codes[x] * 0x0101010101010101ull;
        std::uint64_t next8 = 0;
        while (run + 8 <= end && (std::memcpy(&next8, codes + run, 8), next8 == same)) run += 8;
        while (run < end && codes[run] == codes[x]) ++run;
        append_run(out, codes[x], (run - x) * repeat);
        x = run;
    }
    return true;
}

// For each byte of a row, its eight pixels as eight bytes of 0 or 1, leftmost first in memory.
struct Spread {
    std::uint64_t word[256];
    Spread() {
        for (int v = 0; v < 256; ++v) {
            std::uint8_t bytes[8];
            for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>((v >> (7 - i)) & 1);
            std::memcpy(&word[v], bytes, 8);
        }
    }
};
const Spread kSpread;

// Six-bit column codes of the band's lit pixels (eight columns to a word), and the bits of
// rows inside the picture.
std::uint8_t band_codes(const PictureRows& picture, int band, int height, std::vector<std::uint64_t>& codes) {
    std::fill(codes.begin(), codes.end(), std::uint64_t{0});
    std::uint8_t rows_inside = 0;
    const int bytes = (picture.width + 7) / 8;
    for (int r = 0; r < kBandRows; ++r) {
        const int y = band * kBandRows + r;
        if (y >= height) break;
        rows_inside = static_cast<std::uint8_t>(rows_inside | (1 << r));
        const std::uint8_t* row = picture.row(y);
        for (int b = 0; b < bytes; ++b)
            if (row[b]) codes[static_cast<std::size_t>(b)] |= kSpread.word[row[b]] << r;
    }
    return rows_inside;
}

} // namespace

std::string encode_sixel(const Surface& surface, const TerminalCaps& caps) {
    const PictureFit fit = fit_sixel(caps);
    if (fit.width == 0) return {};
    static std::vector<std::uint8_t> storage;
    const PictureRows picture = picture_rows(surface, fit, storage);
    std::string out = "\033P0;1;0q\"1;1;" + std::to_string(fit.width) + ";" + std::to_string(fit.height) +
                      "#0;2;0;0;0#1;2;100;100;100";
    out.reserve(16384);
    std::vector<std::uint64_t> lit(static_cast<std::size_t>((picture.width + 7) / 8));
    const auto* codes = reinterpret_cast<const std::uint8_t*>(lit.data());
    const int bands = (fit.height + kBandRows - 1) / kBandRows;
    std::string lit_line;
    lit_line.reserve(4096);
    for (int band = 0; band < bands; ++band) {
        // The whole band in black first, then the lit pixels painted over it: the black costs a
        // few bytes instead of one run per level change.
        const std::uint8_t inside = band_codes(picture, band, fit.height, lit);
        out += "#0";
        append_run(out, inside, fit.width);
        lit_line.clear();
        if (append_colour(lit_line, 1, codes, picture.width, picture.repeat_x)) {
            out += '$';
            out += lit_line;
        }
        if (band + 1 < bands) out += '-';
    }
    out += "\033\\";
    return out;
}

} // namespace jex::graphics
