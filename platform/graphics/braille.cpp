#include <algorithm>
#include <array>

#include "platform/graphics/presenters.h"

namespace jex::graphics {
namespace {

constexpr int kCellPixelsX = Surface::kWidth / 80;  // 8: two dots of four pixels
constexpr int kCellPixelsY = Surface::kHeight / 25; // 8: four dots of two pixels
constexpr std::uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

using Bits = std::array<std::uint8_t, Surface::kBytesPerRow * Surface::kHeight>;

void put(CellGrid& grid, int column, int row, char32_t c) {
    if (column < 0 || row < 0 || column >= grid.columns || row >= grid.rows) return;
    grid.cells[static_cast<std::size_t>(row * grid.columns + column)] = c;
}

void put_text(CellGrid& grid, int column, int row, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        put(grid, column + static_cast<int>(i), row, static_cast<unsigned char>(text[i]));
}

// ---- the whole bitmap scaled to 80x25 cells -------------------------------------------------

// The surface without the pixels of its texts: those are shown as characters, and their
// fragments would otherwise spill into the neighbouring cells as dots.
void mask_texts(const Surface& surface, Bits& bits) {
    bits = surface.bits();
    for (const auto& t : surface.texts()) {
        const int right = std::min(t.x + 8 * static_cast<int>(t.text.size()), Surface::kWidth);
        for (int y = std::max(t.y, 0); y < std::min(t.y + 8, Surface::kHeight); ++y)
            for (int x = std::max(t.x, 0); x < right; ++x)
                bits[static_cast<std::size_t>(y * Surface::kBytesPerRow + x / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    }
}

// A dot is lit when any pixel of its 4x2 block is: thin lines stay visible.
std::uint8_t cell_dots(const Bits& bits, int column, int row) {
    std::uint8_t dots = 0;
    for (int dr = 0; dr < 4; ++dr) {
        for (int y = row * kCellPixelsY + dr * 2; y < row * kCellPixelsY + dr * 2 + 2; ++y) {
            const std::uint8_t byte = bits[static_cast<std::size_t>(y * Surface::kBytesPerRow + column)];
            if (byte & 0xF0) dots |= kDotBit[dr][0];
            if (byte & 0x0F) dots |= kDotBit[dr][1];
        }
    }
    return dots;
}

void render_scaled(const Surface& surface, CellGrid& grid) {
    Bits bits;
    mask_texts(surface, bits);
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column)
            if (const std::uint8_t dots = cell_dots(bits, column, row)) put(grid, column, row, char32_t(0x2800 + dots));
    for (const auto& t : surface.texts())
        if (t.x >= 0 && t.y >= 0) put_text(grid, t.x / kCellPixelsX, t.y / kCellPixelsY, t.text.substr(0, static_cast<std::size_t>(std::max(0, 80 - t.x / kCellPixelsX))));
}

// ---- trace rows as text rows ----------------------------------------------------------------

// How the steps of the traces spread over the cells right of the labels.
struct TraceColumns {
    int first_column; // of the first step
    int steps;        // steps across the surface
    int per_cell;     // steps a cell stands for
    int cursor_x;     // pixel column of the cursor line, -1 when there is none
    int marker_cell;  // cell (from first_column) of a dashed line, -1 when there is none
};

// The marker's column: the middle dots of every trace row, between the levels' top and bottom
// dots, so it reads as a dotted line that hides no level and differs from the reversed cursor.
constexpr std::uint8_t kMarkerDots = 0x02 | 0x04 | 0x10 | 0x20;

TraceColumns trace_columns(const Surface& surface, const TraceLayout& l, int columns) {
    TraceColumns t{};
    t.first_column = l.trace_left / kCellPixelsX;
    t.steps = (Surface::kWidth - l.trace_left) / l.step_width;
    const int cells = std::max(columns - t.first_column, 1);
    t.per_cell = std::max(1, (t.steps + cells - 1) / cells);
    // The cursor is the solid line; a dashed one (a marker) is unlit two rows below its top.
    t.cursor_x = -1;
    const int below = std::min(l.marker_y + 2, Surface::kHeight - 1);
    t.marker_cell = -1;
    for (int x = l.trace_left; x < Surface::kWidth; ++x) {
        if (!surface.pixel(x, l.marker_y)) continue;
        if (surface.pixel(x, below)) {
            if (t.cursor_x < 0) t.cursor_x = x;
        } else if (t.marker_cell < 0) {
            t.marker_cell = (x - l.trace_left) / l.step_width / t.per_cell;
        }
    }
    return t;
}

// One pixel row of a trace without the columns of vertical lines: they are drawn in XOR, so
// they flip the levels they cross. A step's other columns tell its level.
using BitRow = std::array<std::uint8_t, Surface::kBytesPerRow>;
void trace_bits(const Surface& surface, const TraceLayout& l, int y, BitRow& row) {
    const std::uint8_t* bits = surface.bits().data() + static_cast<std::size_t>(y * Surface::kBytesPerRow);
    const std::uint8_t* lines = surface.bits().data() + static_cast<std::size_t>(l.marker_y * Surface::kBytesPerRow);
    for (int b = 0; b < Surface::kBytesPerRow; ++b) {
        std::uint8_t line = lines[b];
        if (b * 8 < l.trace_left) line &= static_cast<std::uint8_t>(0xFF >> std::min(8, l.trace_left - b * 8));
        row[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(bits[b] & ~line);
    }
}

// Any pixel lit from x0 up to x1 (exclusive).
bool any_lit(const BitRow& row, int x0, int x1) {
    x1 = std::min(x1, Surface::kWidth);
    for (int x = x0; x < x1;) {
        const int b = x / 8, end = std::min(x1, b * 8 + 8);
        const std::uint8_t mask = static_cast<std::uint8_t>((0xFF >> (x % 8)) & (0xFF << (b * 8 + 8 - end)));
        if (row[static_cast<std::size_t>(b)] & mask) return true;
        x = end;
    }
    return false;
}

bool steps_lit(const BitRow& row, const TraceLayout& l, int begin, int end) {
    return any_lit(row, l.trace_left + begin * l.step_width, l.trace_left + end * l.step_width);
}

void render_trace_row(const Surface& surface, const TraceLayout& l, const TraceColumns& t, int n, int row, CellGrid& grid) {
    const int top = l.first_top + n * l.pitch;
    BitRow high, low;
    trace_bits(surface, l, top + l.high_offset, high);
    trace_bits(surface, l, top + l.low_offset, low);
    const int cells = (t.steps + t.per_cell - 1) / t.per_cell;
    for (int cell = 0; cell < cells; ++cell) {
        std::uint8_t dots = 0;
        for (int half = 0; half < 2; ++half) {
            const int d = cell * 2 + half;
            const int begin = d * t.per_cell / 2, end = std::max(begin + 1, (d + 1) * t.per_cell / 2);
            if (steps_lit(high, l, begin, end)) dots |= kDotBit[0][half];
            if (steps_lit(low, l, begin, end)) dots |= kDotBit[3][half];
        }
        if (cell == t.marker_cell) dots |= kMarkerDots;
        put(grid, t.first_column + cell, row, dots ? char32_t(0x2800 + dots) : U' ');
    }
}

// Texts above the traces keep their row of 8 pixels; a label goes on its trace's row, a text
// among the traces (a decoder's box) on its row in the cell of the step it starts at. Columns
// follow the width the traces take, so a centred text stays centred.
void render_layout_texts(const Surface& surface, const TraceLayout& l, const TraceColumns& c, int span_columns, CellGrid& grid) {
    const int first_row = l.first_top / kCellPixelsY;
    for (const auto& t : surface.texts()) {
        if (t.x < 0 || t.y < 0) continue;
        if (t.y < l.first_top) {
            const int centre = (2 * t.x + kCellPixelsX * static_cast<int>(t.text.size())) * span_columns / (2 * Surface::kWidth);
            put_text(grid, std::max(0, centre - static_cast<int>(t.text.size()) / 2), t.y / kCellPixelsY, t.text);
        } else {
            const int column = t.x < l.trace_left ? t.x / kCellPixelsX
                                                  : c.first_column + (t.x - l.trace_left) / l.step_width / c.per_cell;
            put_text(grid, column, first_row + (t.y - l.first_top) / l.pitch, t.text);
        }
    }
}

void render_layout(const Surface& surface, const TraceLayout& l, CellGrid& grid) {
    const TraceColumns t = trace_columns(surface, l, grid.columns);
    const int first_row = l.first_top / kCellPixelsY;
    for (int n = 0; n < l.rows; ++n) render_trace_row(surface, l, t, n, first_row + n, grid);
    render_layout_texts(surface, l, t, t.first_column + (t.steps + t.per_cell - 1) / t.per_cell, grid);
    if (t.cursor_x >= 0) {
        grid.cursor_column = t.first_column + (t.cursor_x - l.trace_left) / l.step_width / t.per_cell;
        grid.cursor_top = first_row;
        grid.cursor_bottom = first_row + l.rows - 1;
    }
}

} // namespace

void render_braille(const Surface& surface, int columns, int rows, CellGrid& grid) {
    grid.columns = std::max(columns, 80);
    grid.rows = std::max(rows, 25);
    grid.cells.assign(static_cast<std::size_t>(grid.columns * grid.rows), U' ');
    grid.cursor_column = -1;
    grid.cursor_top = 0;
    grid.cursor_bottom = -1;
    const TraceLayout& l = surface.layout();
    const bool usable = l.rows > 0 && l.pitch > 0 && l.step_width > 0 && l.trace_left >= 0 && l.trace_left < Surface::kWidth &&
                        l.first_top >= 0 && l.first_top / kCellPixelsY + l.rows <= grid.rows &&
                        l.marker_y >= 0 && l.marker_y < Surface::kHeight &&
                        l.first_top + (l.rows - 1) * l.pitch + std::max(l.high_offset, l.low_offset) < Surface::kHeight &&
                        std::min(l.high_offset, l.low_offset) >= 0;
    if (usable) render_layout(surface, l, grid);
    else render_scaled(surface, grid);
}

} // namespace jex::graphics
