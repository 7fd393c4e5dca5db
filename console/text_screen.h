#pragma once
// The 80x25 text screen with the console's semantics: output at the cursor, "\n" to column 1 of
// the next line, tabs to the next multiple of 8, wrap after column 80, scroll at the bottom.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace jex::screen {

class TextScreen {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;

    TextScreen() { clear(); }

    void clear();
    // 1-based, column first; a position off the screen leaves the cursor where it is.
    void move_cursor(int column, int row);
    void write(std::string_view text);
    void put_char(char c);

    // 0-based cell access for backends and tests.
    char cell(int column, int row) const { return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; }
    std::string line(int row) const;         // the row with trailing blanks removed
    std::string text() const;                // 25 lines, each ended by '\n'
    int cursor_column() const { return column_; } // 1-based
    int cursor_row() const { return row_; }       // 1-based

    // Bumped by every change of a cell or of the cursor; a backend redraws when it moved on.
    std::uint64_t generation() const { return generation_; }

private:
    void output(char c);
    void line_feed();

    std::array<std::array<char, kColumns>, kRows> cells_{};
    int column_ = 1;
    int row_ = 1;
    std::uint64_t generation_ = 0;
};

} // namespace jex::screen
