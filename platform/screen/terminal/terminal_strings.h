#pragma once
// The control sequences the backend draws with, read once from the terminal description: how
// to clear, set and reset the reverse attribute, hide and show the cursor, and move it. Where
// the description's moves are the usual ECMA-48 ones (every terminal we meet), they are
// formatted here, so the cheapest of them can be picked for each move; elsewhere every move is
// the description's own absolute one.
#include <string>

namespace jex::terminal {

struct TerminalStrings {
    std::string clear;       // whole screen blank, cursor at the top left
    std::string clear_line;  // from the cursor to the end of the line; may be empty
    std::string normal;      // attributes off
    std::string reverse;
    std::string hide_cursor; // may be empty
    std::string show_cursor;
    // ECMA-48 forms of each move the description has: CUP, HPA, VPA, CUF, CUB, CUU, CUD.
    bool ecma_moves = false;
    bool column_move = false;   // HPA (CSI n G)
    bool row_move = false;      // VPA (CSI n d)
    bool relative_moves = false; // CUF, CUB, CUU, CUD with a count
    bool backspace_left = false; // cub1 is ^H
    // Writing the last column leaves the cursor there until the next character (xenl), or the
    // terminal does not wrap at all: the bottom-right cell can be written without scrolling.
    bool last_cell_safe = false;
    std::string absolute_move; // the description's cup, for terminals without ECMA-48 moves
    std::string scroll_region; // csr; empty when the terminal has none
};

// From the terminal description curses has set up (setupterm or newterm before).
TerminalStrings strings_from_terminfo();

// The strings of an ECMA-48 terminal with every move (what xterm, kitty and tmux describe).
TerminalStrings ecma_strings();

// Appends n in decimal.
void append_decimal(std::string& out, int n);
// Appends the absolute move to row, column (0-based), in the description's form when it has
// no ECMA-48 moves.
void append_absolute_move(const TerminalStrings& strings, int row, int column, std::string& out);
// Appends the sequence that makes the whole screen of `rows` rows scroll as one; nothing when the
// terminal has no scroll region.
void append_full_scroll_region(const TerminalStrings& strings, int rows, std::string& out);

} // namespace jex::terminal
