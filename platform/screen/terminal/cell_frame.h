#pragma once
// The terminal's character cells as one picture: what the backend wants to show, or what it
// knows the terminal shows. Each cell is a code point, with the reverse attribute in its top bit.
#include <cstdint>
#include <vector>

namespace jex::terminal {

struct CellFrame {
    static constexpr std::uint32_t kReverse = 0x80000000u;
    static constexpr std::uint32_t kBlank = U' ';

    int height = 0; // rows
    int width = 0;  // columns
    std::vector<std::uint32_t> cells; // row after row
    int cursor_row = 0;               // 0-based
    int cursor_column = 0;
    bool cursor_on = false;

    // Every cell blank, the cursor hidden at the top left.
    void reset(int new_rows, int new_columns) {
        height = new_rows;
        width = new_columns;
        cells.assign(static_cast<std::size_t>(height) * static_cast<std::size_t>(width), kBlank);
        cursor_row = cursor_column = 0;
        cursor_on = false;
    }
    std::uint32_t& at(int row, int column) { return cells[static_cast<std::size_t>(row * width + column)]; }
    std::uint32_t at(int row, int column) const { return cells[static_cast<std::size_t>(row * width + column)]; }
    const std::uint32_t* row(int r) const { return cells.data() + static_cast<std::size_t>(r * width); }
};

} // namespace jex::terminal
