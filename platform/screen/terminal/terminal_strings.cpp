/*
 * Builds the set of control sequences to draw with, either from the terminal description or as
 * fixed ECMA-48 strings, and formats moves from it. Capabilities are compared with the exact
 * ECMA-48 templates once, when the set is made; the flags that result decide whether a move is
 * written by hand or expanded with tiparm.
 */
#include "platform/screen/terminal/terminal_strings.h"

#include <charconv>

#include <curses.h>
#include <term.h>

namespace jex::terminal {
namespace {

// Delays ("$<5>") are for terminals at a few hundred baud; a pty needs none.
std::string without_padding(const char* text) {
    // "\033[H$<50>" becomes "\033[H"; a "$<" with no closing ">" is kept as ordinary text.
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = p + 2;
            while (*end && *end != '>') ++end;
            if (*end == '>') {
                // Stops on the ">" itself, as the loop's ++p then steps past it.
                p = end;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string capability(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (!value || value == reinterpret_cast<const char*>(-1)) return {};
    return without_padding(value);
}

bool is(const char* name, const char* ecma) { return capability(name) == ecma; }

} // namespace

void append_decimal(std::string& out, int n) {
    // Twelve bytes hold any 32-bit int: the longest, -2147483648, takes eleven.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

TerminalStrings strings_from_terminfo() {
    TerminalStrings s;
    s.clear = capability("clear");
    s.clear_line = capability("el");
    s.normal = capability("sgr0");
    s.reverse = capability("rev");
    s.hide_cursor = capability("civis");
    s.show_cursor = capability("cnorm");
    s.absolute_move = capability("cup");
    s.scroll_region = capability("csr");
    // Any other form of cup also turns off the column, row and relative moves below, whatever the
    // description says of them; backspace_left is judged on its own.
    s.ecma_moves = s.absolute_move == "\033[%i%p1%d;%p2%dH";
    s.column_move = s.ecma_moves && is("hpa", "\033[%i%p1%dG");
    s.row_move = s.ecma_moves && is("vpa", "\033[%i%p1%dd");
    s.relative_moves = s.ecma_moves && is("cuf", "\033[%p1%dC") && is("cub", "\033[%p1%dD") && is("cuu", "\033[%p1%dA") &&
                       is("cud", "\033[%p1%dB");
    s.backspace_left = is("cub1", "\b");
    // tigetflag gives -1 for a name that is no boolean capability, so only a positive value counts
    // as set.
    const bool wraps = tigetflag(const_cast<char*>("am")) > 0;
    s.last_cell_safe = !wraps || tigetflag(const_cast<char*>("xenl")) > 0;
    return s;
}

TerminalStrings ecma_strings() {
    TerminalStrings s;
    s.clear = "\033[H\033[2J";
    s.clear_line = "\033[K";
    s.normal = "\033[m";
    s.reverse = "\033[7m";
    s.hide_cursor = "\033[?25l";
    s.show_cursor = "\033[?25h";
    s.absolute_move = "\033[%i%p1%d;%p2%dH";
    s.scroll_region = "\033[%i%p1%d;%p2%dr";
    s.ecma_moves = s.column_move = s.row_move = s.relative_moves = s.backspace_left = true;
    s.last_cell_safe = true;
    return s;
}

void append_absolute_move(const TerminalStrings& strings, int row, int column, std::string& out) {
    if (!strings.ecma_moves) {
        // cup takes 0-based numbers, and its own %i adds the one. Padding is already gone from the
        // template, but is filtered again after expansion.
        out += without_padding(tiparm(strings.absolute_move.c_str(), row, column));
        return;
    }
    out += "\033[";
    // Parameters left out default to 1, which keeps the move short: (0, 0) gives "\033[H", (4, 0)
    // "\033[5H" and (0, 9) "\033[1;10H". The row has to be written whenever a column follows.
    if (row > 0 || column > 0) append_decimal(out, row + 1);
    if (column > 0) {
        out += ';';
        append_decimal(out, column + 1);
    }
    out += 'H';
}

void append_full_scroll_region(const TerminalStrings& strings, int rows, std::string& out) {
    if (strings.scroll_region.empty()) return;
    if (strings.scroll_region == "\033[%i%p1%d;%p2%dr") {
        out += "\033[1;";
        append_decimal(out, rows);
        out += 'r';
        return;
    }
    // csr takes the first and last row 0-based: 24 rows pass 0 and 23 here, where the hand-written
    // form above says 1;24.
    out += without_padding(tiparm(strings.scroll_region.c_str(), 0, rows - 1));
}

} // namespace jex::terminal
