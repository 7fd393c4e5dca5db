// The sixel presenter: the picture in bands of six rows, black painted under the lit pixels, and
// after the first frame only the rectangles of cells whose pixels changed.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <vector>

#include "platform/graphics/picture.h"
#include "platform/graphics/presenters.h"

namespace jex::graphics {
namespace {

constexpr int kBandRows = 6;

void append_number(std::string& out, int n) {
    char digits[12];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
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

// A rectangle of the picture as shown, in screen pixels: columns x0..x1-1, rows y0..y1-1.
struct Area {
    int x0, y0, x1, y1;
};

// The picture's pixels first..end-1 of a row, each repeated on the screen, cut to the area.
struct Span {
    int first; // picture pixel of codes[0]
    int begin; // the first and one past the last picture pixel in the area
    int end;
    int repeat;
    int x0, x1;
    int screen_columns(int from, int to) const { return std::min(to * repeat, x1) - std::max(from * repeat, x0); }
};

// One colour's line of a band, trailing empty columns left out. False when it would be empty.
bool append_colour(std::string& out, int colour, const std::uint8_t* codes, const Span& s) {
    int end = s.end;
    while (end > s.begin && codes[end - s.first - 1] == 0) --end;
    if (end == s.begin) return false;
    out += '#';
    append_number(out, colour);
    for (int x = s.begin; x < end;) {
        const std::uint8_t code = codes[x - s.first];
        int run = x + 1;
        // Long runs (the level lines) are passed over eight columns at a time.
        const std::uint64_t same = code * 0x0101010101010101ull;
        std::uint64_t next8 = 0;
        while (run + 8 <= end && (std::memcpy(&next8, codes + (run - s.first), 8), next8 == same)) run += 8;
        while (run < end && codes[run - s.first] == code) ++run;
        append_run(out, code, s.screen_columns(x, run));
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
// rows inside the area.
std::uint8_t band_codes(const PictureRows& picture, const Area& area, int top, const Span& s, std::vector<std::uint64_t>& codes) {
    std::fill(codes.begin(), codes.end(), std::uint64_t{0});
    std::uint8_t rows_inside = 0;
    const int first_byte = s.first / 8, end_byte = (s.end + 7) / 8;
    for (int r = 0; r < kBandRows && top + r < area.y1; ++r) {
        rows_inside = static_cast<std::uint8_t>(rows_inside | (1 << r));
        const std::uint8_t* row = picture.row(top + r);
        for (int b = first_byte; b < end_byte; ++b)
            if (row[b]) codes[static_cast<std::size_t>(b - first_byte)] |= kSpread.word[row[b]] << r;
    }
    return rows_inside;
}

// One sixel image of the area, to be drawn with its top left at the cursor's cell.
void append_image(std::string& out, const PictureRows& picture, const Area& area) {
    const int width = area.x1 - area.x0, height = area.y1 - area.y0;
    out += "\033P0;1;0q\"1;1;";
    append_number(out, width);
    out += ';';
    append_number(out, height);
    out += "#0;2;0;0;0#1;2;100;100;100";
    Span s{};
    s.repeat = picture.repeat_x;
    s.x0 = area.x0;
    s.x1 = area.x1;
    s.begin = area.x0 / s.repeat;
    s.end = (area.x1 + s.repeat - 1) / s.repeat;
    s.first = s.begin / 8 * 8;
    std::vector<std::uint64_t> lit(static_cast<std::size_t>((s.end - s.first + 7) / 8 + 1));
    const auto* codes = reinterpret_cast<const std::uint8_t*>(lit.data());
    std::string lit_line;
    for (int top = area.y0; top < area.y1; top += kBandRows) {
        // The whole band in black first, then the lit pixels painted over it: the black costs a
        // few bytes instead of one run per level change.
        const std::uint8_t inside = band_codes(picture, area, top, s, lit);
        out += "#0";
        append_run(out, inside, width);
        lit_line.clear();
        if (append_colour(lit_line, 1, codes, s)) {
            out += '$';
            out += lit_line;
        }
        if (top + kBandRows < area.y1) out += '-';
    }
    out += "\033\\";
}

// ---- changed cells --------------------------------------------------------------------------

struct CellGeometry {
    int width, height;   // of a cell, pixels
    int columns, rows;   // cells the picture touches
};

// Marks the cells that screen columns x0..x1-1 of screen rows y0..y1-1 fall in.
void mark(std::vector<std::uint8_t>& dirty, const CellGeometry& g, int x0, int x1, int y0, int y1) {
    for (int r = y0 / g.height; r <= (y1 - 1) / g.height; ++r)
        for (int c = x0 / g.width; c <= (x1 - 1) / g.width; ++c) dirty[static_cast<std::size_t>(r * g.columns + c)] = 1;
}

// The cells holding a pixel that differs from the picture shown: each row's runs of changed
// bytes (equal words passed over eight bytes at a time), cut to their first and last pixel.
std::vector<std::uint8_t> dirty_cells(const PictureRows& picture, const SixelShown& shown, const CellGeometry& g) {
    std::vector<std::uint8_t> dirty(static_cast<std::size_t>(g.columns * g.rows), 0);
    const int bytes = (picture.width + 7) / 8;
    for (int y = 0; y < picture.height; ++y) {
        const std::uint8_t* now = picture.bits + static_cast<std::size_t>(y * picture.stride);
        const std::uint8_t* was = shown.bits.data() + static_cast<std::size_t>(y * shown.stride);
        if (std::memcmp(now, was, static_cast<std::size_t>(bytes)) == 0) continue;
        for (int b = 0; b < bytes;) {
            std::uint64_t a = 0, c = 0;
            if (b + 8 <= bytes && (std::memcpy(&a, now + b, 8), std::memcpy(&c, was + b, 8), a == c)) {
                b += 8;
                continue;
            }
            if (now[b] == was[b]) {
                ++b;
                continue;
            }
            int end = b + 1;
            while (end < bytes && now[end] != was[end]) ++end;
            const int first = b * 8 + std::countl_zero(static_cast<std::uint8_t>(now[b] ^ was[b]));
            const int last = end * 8 - 1 - std::countr_zero(static_cast<std::uint8_t>(now[end - 1] ^ was[end - 1]));
            mark(dirty, g, first * picture.repeat_x, (last + 1) * picture.repeat_x, y * picture.repeat_y, (y + 1) * picture.repeat_y);
            b = end;
        }
    }
    return dirty;
}

struct CellRect {
    int column, row, columns, rows;
};

// Runs of changed cells in each row (joined across a single unchanged cell: a rectangle's
// framing costs more than a cell), stacked into one rectangle where rows repeat the same run.
std::vector<CellRect> rectangles(const std::vector<std::uint8_t>& dirty, const CellGeometry& g) {
    std::vector<CellRect> done, open;
    for (int r = 0; r < g.rows; ++r) {
        const std::uint8_t* row = dirty.data() + static_cast<std::size_t>(r * g.columns);
        std::vector<CellRect> next;
        for (int c = 0; c < g.columns;) {
            if (!row[c]) {
                ++c;
                continue;
            }
            int end = c + 1;
            while (end < g.columns && (row[end] || (end + 1 < g.columns && row[end + 1]))) ++end;
            auto same = std::find_if(open.begin(), open.end(), [&](const CellRect& o) { return o.column == c && o.columns == end - c; });
            if (same != open.end()) {
                next.push_back({c, same->row, end - c, same->rows + 1});
                open.erase(same);
            } else {
                next.push_back({c, r, end - c, 1});
            }
            c = end;
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

void remember(const PictureRows& picture, const PictureFit& fit, const TerminalCaps& caps, SixelShown& shown) {
    shown.fit = fit;
    shown.cell_width = caps.cell_width;
    shown.cell_height = caps.cell_height;
    shown.stride = picture.stride;
    shown.bits.assign(picture.bits, picture.bits + static_cast<std::size_t>(picture.height * picture.stride));
}

// The changed rectangles, each after the move to its cell; empty when a whole frame is shorter.
std::string changed_rectangles(const PictureRows& picture, const PictureFit& fit, const TerminalCaps& caps, const SixelShown& shown,
                               bool& whole) {
    const CellGeometry g{caps.cell_width, caps.cell_height, (fit.width + caps.cell_width - 1) / caps.cell_width,
                         (fit.height + caps.cell_height - 1) / caps.cell_height};
    const std::vector<CellRect> rects = rectangles(dirty_cells(picture, shown, g), g);
    long area = 0;
    for (const CellRect& r : rects) area += static_cast<long>(r.columns) * g.width * r.rows * g.height;
    whole = area * 2 > static_cast<long>(fit.width) * fit.height;
    std::string out;
    if (whole) return out;
    for (const CellRect& r : rects) {
        out += "\033[";
        append_number(out, r.row + 1);
        out += ';';
        append_number(out, r.column + 1);
        out += 'H';
        append_image(out, picture, {r.column * g.width, r.row * g.height, std::min((r.column + r.columns) * g.width, fit.width),
                                    std::min((r.row + r.rows) * g.height, fit.height)});
    }
    return out;
}

} // namespace

std::string encode_sixel(const Surface& surface, const TerminalCaps& caps) {
    const PictureFit fit = fit_sixel(caps);
    if (fit.width == 0) return {};
    static std::vector<std::uint8_t> storage;
    const PictureRows picture = picture_rows(surface, fit, storage);
    std::string out;
    out.reserve(16384);
    append_image(out, picture, {0, 0, fit.width, fit.height});
    return out;
}

std::string encode_sixel_update(const Surface& surface, const TerminalCaps& caps, SixelShown& shown) {
    const PictureFit fit = fit_sixel(caps);
    if (fit.width == 0) return {};
    static std::vector<std::uint8_t> storage;
    const PictureRows picture = picture_rows(surface, fit, storage);
    std::string out;
    bool whole = shown.fit.width == 0 || fit != shown.fit || shown.cell_width != caps.cell_width ||
                 shown.cell_height != caps.cell_height;
    if (!whole) out = changed_rectangles(picture, fit, caps, shown, whole);
    if (whole) {
        out = "\033[H";
        out.reserve(16384);
        append_image(out, picture, {0, 0, fit.width, fit.height});
    }
    remember(picture, fit, caps, shown);
    return out;
}

} // namespace jex::graphics
