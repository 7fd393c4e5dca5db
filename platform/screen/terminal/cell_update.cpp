#include "platform/screen/terminal/cell_update.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace jex::terminal {
namespace {

constexpr std::uint32_t kCodeMask = 0x1FFFFF;
constexpr int kNever = 1 << 20; // a cost no move reaches

int digits(int n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

int utf8_length(std::uint32_t c) {
    c &= kCodeMask;
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

void append_utf8(std::string& out, std::uint32_t c) {
    c &= kCodeMask;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// "CSI n x", the count left out where it is 1: the default of every move.
int csi_cost(int n) { return 3 + (n > 1 ? digits(n) : 0); }
void append_csi(std::string& out, int n, char final_byte) {
    out += "\033[";
    if (n > 1) append_decimal(out, n);
    out += final_byte;
}

// The moves the updater chooses from.
enum class Move : std::uint8_t { absolute, column, carriage_return, return_right, right, left, backspaces, row, down, up, newline };

struct Choice {
    int cost = kNever;
    Move move = Move::absolute;
    void offer(int c, Move m) {
        if (c < cost) {
            cost = c;
            move = m;
        }
    }
};

// Every move that reaches row, column from where the cursor is, and its cost in bytes (a line
// feed counts two: the tty adds the return, or we do).
Choice choose_move(const TerminalStrings& s, int from_row, int from_column, int row, int column) {
    Choice best;
    if (!s.ecma_moves) {
        std::string move;
        append_absolute_move(s, row, column, move);
        best.offer(static_cast<int>(move.size()), Move::absolute);
        return best;
    }
    best.offer(2 + (row > 0 || column > 0 ? digits(row + 1) : 0) + (column > 0 ? 1 + digits(column + 1) : 0) + 1, Move::absolute);
    const int right_from_zero = column == 0 ? 0 : s.relative_moves ? csi_cost(column) : kNever;
    if (from_row == row) {
        if (s.column_move) best.offer(csi_cost(column + 1), Move::column);
        best.offer(1 + right_from_zero, column == 0 ? Move::carriage_return : Move::return_right);
        if (from_column >= 0 && s.relative_moves) {
            if (column > from_column) best.offer(csi_cost(column - from_column), Move::right);
            if (column < from_column) best.offer(csi_cost(from_column - column), Move::left);
        }
        if (from_column > column && s.backspace_left) best.offer(from_column - column, Move::backspaces);
    } else if (from_row >= 0) {
        if (from_column == column) {
            if (s.row_move) best.offer(csi_cost(row + 1), Move::row);
            if (s.relative_moves) best.offer(csi_cost(std::abs(row - from_row)), row > from_row ? Move::down : Move::up);
        }
        // The scroll region is the whole screen, so a line feed above the last row never scrolls.
        if (row == from_row + 1) best.offer(2 + right_from_zero, Move::newline);
    }
    return best;
}

} // namespace

void CellUpdate::clear_screen(int rows, int columns, std::string& out) {
    out += strings_.normal;
    append_full_scroll_region(strings_, rows, out); // leaves the cursor at the top left
    out += strings_.clear;
    shown_.reset(rows, columns);
    row_ = column_ = 0;
    reverse_ = false;
    known_ = true;
}

void CellUpdate::set_reverse(bool on, std::string& out) {
    if (on == reverse_) return;
    out += on ? strings_.reverse : strings_.normal;
    reverse_ = on;
}

void CellUpdate::put(std::uint32_t cell, int row, std::string& out) {
    set_reverse((cell & CellFrame::kReverse) != 0, out);
    append_utf8(out, cell);
    if (++column_ < shown_.width) return;
    // Past the last column the cursor waits for a wrap (or has wrapped): only absolute moves.
    column_ = -1;
    row_ = strings_.last_cell_safe ? row : -1;
}

void CellUpdate::move(int row, int column, std::string& out) {
    if (row == row_ && column == column_) return;
    const Choice c = choose_move(strings_, row_, column_, row, column);
    switch (c.move) {
    case Move::absolute: append_absolute_move(strings_, row, column, out); break;
    case Move::column: append_csi(out, column + 1, 'G'); break;
    case Move::carriage_return: out += '\r'; break;
    case Move::return_right:
        out += '\r';
        append_csi(out, column, 'C');
        break;
    case Move::right: append_csi(out, column - column_, 'C'); break;
    case Move::left: append_csi(out, column_ - column, 'D'); break;
    case Move::backspaces: out.append(static_cast<std::size_t>(column_ - column), '\b'); break;
    case Move::row: append_csi(out, row + 1, 'd'); break;
    case Move::down: append_csi(out, row - row_, 'B'); break;
    case Move::up: append_csi(out, row_ - row, 'A'); break;
    case Move::newline:
        out += newline_returns_ ? "\n" : "\r\n";
        if (column > 0) append_csi(out, column, 'C');
        break;
    }
    row_ = row;
    column_ = column;
}

// Bytes it takes to write cells from..to-1 of the row again as they are, or kNever when that
// needs another attribute; stops counting at limit.
int CellUpdate::bridge_cost(const CellFrame& wanted, int row, int from, int to, int limit) const {
    const std::uint32_t* cells = wanted.row(row);
    const std::uint32_t attribute = reverse_ ? CellFrame::kReverse : 0;
    int cost = 0;
    for (int c = from; c < to && cost < limit; ++c) {
        if ((cells[c] & CellFrame::kReverse) != attribute) return kNever;
        cost += utf8_length(cells[c]);
    }
    return cost;
}

// To the next changed cell: a move, or the unchanged cells before it written again, whichever
// is shorter.
void CellUpdate::go_to(const CellFrame& wanted, int row, int column, std::string& out) {
    if (row == row_ && column == column_) return;
    const int moving = choose_move(strings_, row_, column_, row, column).cost;
    int from = -1;
    if (row == row_ && column_ >= 0 && column_ < column && bridge_cost(wanted, row, column_, column, moving) < moving) {
        from = column_;
    } else if (strings_.ecma_moves && row == row_ + 1 && row_ >= 0 && 2 + bridge_cost(wanted, row, 0, column, moving) < moving) {
        out += newline_returns_ ? "\n" : "\r\n";
        row_ = row;
        column_ = from = 0;
    }
    if (from < 0) return move(row, column, out);
    for (int c = from; c < column; ++c) put(wanted.at(row, c), row, out);
}

void CellUpdate::update_row(const CellFrame& wanted, int row, std::string& out) {
    const std::uint32_t* want = wanted.row(row);
    std::uint32_t* have = &shown_.at(row, 0);
    const int columns = wanted.width;
    int last = columns - 1; // the last cell that is not a plain blank
    while (last >= 0 && want[last] == CellFrame::kBlank) --last;
    const bool last_row = row == wanted.height - 1;
    for (int c = 0;;) {
        while (c < columns && want[c] == have[c]) ++c;
        if (c == columns) return;
        if (c > last && !strings_.clear_line.empty()) {
            int left = 0;
            for (int i = c; i < columns; ++i) left += want[i] != have[i];
            if (left > static_cast<int>(strings_.clear_line.size())) {
                go_to(wanted, row, c, out);
                set_reverse(false, out);
                out += strings_.clear_line;
                std::fill(have + c, have + columns, CellFrame::kBlank);
                return;
            }
        }
        go_to(wanted, row, c, out);
        for (; c < columns && want[c] != have[c]; ++c) {
            have[c] = want[c];
            // The bottom-right cell would scroll a terminal that wraps at once: left as it is.
            if (last_row && c == columns - 1 && !strings_.last_cell_safe) break;
            put(want[c], row, out);
        }
    }
}

void CellUpdate::write_changes(const CellFrame& wanted, std::string& out) {
    if (!wanted.cursor_on && cursor_shown_ != 0) {
        out += strings_.hide_cursor;
        cursor_shown_ = 0;
    }
    const std::size_t width = static_cast<std::size_t>(wanted.width) * sizeof(std::uint32_t);
    for (int r = 0; r < wanted.height; ++r)
        if (std::memcmp(wanted.row(r), shown_.row(r), width) != 0) update_row(wanted, r, out);
    finish_cursor(wanted, out);
}

void CellUpdate::finish_cursor(const CellFrame& wanted, std::string& out) {
    if (!wanted.cursor_on) return;
    move(std::clamp(wanted.cursor_row, 0, wanted.height - 1), std::clamp(wanted.cursor_column, 0, wanted.width - 1), out);
    if (cursor_shown_ != 1) out += strings_.show_cursor;
    cursor_shown_ = 1;
}

void CellUpdate::update(const CellFrame& wanted, std::string& out) {
    if (wanted.height <= 0 || wanted.width <= 0) return;
    if (!known_ || shown_.height != wanted.height || shown_.width != wanted.width) {
        if (!wanted.cursor_on && cursor_shown_ != 0) {
            out += strings_.hide_cursor; // before the clear: no cursor flies over the new screen
            cursor_shown_ = 0;
        }
        clear_screen(wanted.height, wanted.width, out);
        return write_changes(wanted, out);
    }
    // Most of the screen new: drawing it on a cleared screen may be shorter than the changes.
    const std::size_t total = wanted.cells.size();
    std::size_t changed = 0;
    for (std::size_t i = 0; i < total && changed * 3 <= total; ++i) changed += wanted.cells[i] != shown_.cells[i];
    if (changed * 3 <= total) return write_changes(wanted, out);
    CellUpdate afresh = *this;
    std::string cleared;
    afresh.known_ = false;
    afresh.update(wanted, cleared);
    const std::size_t mark = out.size();
    write_changes(wanted, out);
    if (cleared.size() < out.size() - mark) {
        out.resize(mark);
        out += cleared;
        *this = std::move(afresh);
    }
}

} // namespace jex::terminal
