/*
 * Keeps a grid of character cells and a 1-based cursor. write() copies printable runs straight
 * into a row and leaves control characters to output(), which put_char() also uses; both paths
 * wrap at the right edge and scroll through line_feed(). Each public call that takes effect
 * advances generation_ once, however many cells it changes.
 */
#include "console/text_screen.h"

#include <cstring>

namespace jex::screen {

void TextScreen::clear() {
    for (auto& row : cells_) row.fill(' ');
    column_ = 1;
    row_ = 1;
    ++generation_;
}

void TextScreen::move_cursor(int column, int row) {
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
    column_ = column;
    row_ = row;
    ++generation_;
}

// Runs of printable characters are copied a row's worth at a time; control characters go
// through output() one by one.
void TextScreen::write(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto printable = [](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F; };
        if (!printable(text[i])) {
            output(text[i++]);
            continue;
        }
        // The cursor never rests past the last column, so room is at least 1: at column 78 of 80
        // it is 3.
        const std::size_t room = static_cast<std::size_t>(kColumns - (column_ - 1));
        std::size_t n = 1;
        while (n < room && i + n < text.size() && printable(text[i + n])) ++n;
        std::memcpy(&cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)], text.data() + i, n);
        i += n;
        column_ += static_cast<int>(n);
        if (column_ > kColumns) {
            column_ = 1;
            line_feed();
        }
    }
    ++generation_;
}

void TextScreen::put_char(char c) {
    output(c);
    ++generation_;
}

void TextScreen::line_feed() {
    if (row_ < kRows) {
        ++row_;
        return;
    }
    // On the bottom row the contents move up instead, the top row is lost and row_ stays.
    for (int r = 1; r < kRows; ++r) cells_[static_cast<std::size_t>(r - 1)] = cells_[static_cast<std::size_t>(r)];
    cells_[kRows - 1].fill(' ');
}

void TextScreen::output(char c) {
    switch (c) {
    case '\n':
        column_ = 1;
        line_feed();
        return;
    case '\r':
        column_ = 1;
        return;
    case '\b':
        if (column_ > 1) --column_;
        return;
    case '\a':
        return;
    case '\t':
        // Spaces up to the next tab stop, overwriting cells: from column 3 it writes 6 and ends at
        // column 9.
        for (int count = 8 - (column_ - 1) % 8; count > 0; --count) output(' ');
        return;
    default:
        break;
    }
    unsigned char uc = static_cast<unsigned char>(c);
    cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] =
        (uc < 0x20 || uc == 0x7F) ? ' ' : c;
    if (++column_ > kColumns) {
        column_ = 1;
        line_feed();
    }
}

// Unlike the cursor, row counts from 0 here.
std::string TextScreen::line(int row) const {
    const auto& cells = cells_[static_cast<std::size_t>(row)];
    std::string out(cells.begin(), cells.end());
    // On a blank row npos + 1 wraps to 0, so everything is erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string TextScreen::text() const {
    std::string out;
    for (int r = 0; r < kRows; ++r) {
        out += line(r);
        out += '\n';
    }
    return out;
}

} // namespace jex::screen
