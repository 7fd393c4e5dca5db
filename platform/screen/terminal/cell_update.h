#pragma once
// Brings the terminal from the cells it shows to the cells wanted, in as few bytes as the
// terminal's moves allow: only changed cells are written, each reached by the cheapest move
// (or by writing again the few unchanged cells in between, when that is shorter), tails of
// rows that turn blank are erased, and the screen is cleared where drawing it afresh is shorter.
#include <string>

#include "platform/screen/terminal/cell_frame.h"
#include "platform/screen/terminal/terminal_strings.h"

namespace jex::terminal {

class CellUpdate {
public:
    explicit CellUpdate(TerminalStrings strings = ecma_strings()) : strings_(std::move(strings)) {}

    // "\n" goes to the first column of the next row (the tty's ONLCR); else "\r\n" does.
    void set_newline_returns(bool returns) { newline_returns_ = returns; }
    // What the terminal shows is unknown (at start, after a resize or a picture): the next
    // update clears the screen first.
    void forget() { known_ = false; }
    // Appends to out what makes the terminal show `wanted`; nothing when it already does.
    void update(const CellFrame& wanted, std::string& out);

    const CellFrame& shown() const { return shown_; }
    const TerminalStrings& strings() const { return strings_; }

private:
    void clear_screen(int rows, int columns, std::string& out);
    void write_changes(const CellFrame& wanted, std::string& out);
    void update_row(const CellFrame& wanted, int row, std::string& out);
    void go_to(const CellFrame& wanted, int row, int column, std::string& out);
    int bridge_cost(const CellFrame& wanted, int row, int from, int to, int limit) const;
    void put(std::uint32_t cell, int row, std::string& out);
    void set_reverse(bool on, std::string& out);
    void move(int row, int column, std::string& out);
    void finish_cursor(const CellFrame& wanted, std::string& out);

    TerminalStrings strings_;
    bool newline_returns_ = false;
    CellFrame shown_;
    bool known_ = false;
    int row_ = -1;    // the terminal's cursor; -1: not known
    int column_ = -1; // -1: not known (after the last column, where a wrap is pending)
    bool reverse_ = false;
    int cursor_shown_ = -1; // -1 not known, 0 hidden, 1 shown
};

} // namespace jex::terminal
