#pragma once
// What the terminal can show, asked before curses starts: a kitty graphics query, the sixel
// geometry query and DA1 (which every terminal answers, so it ends the wait).
#include <string>
#include <string_view>

#include "platform/graphics/presenters.h"

namespace jex::terminal {

// The queries, in the order they are sent.
std::string_view terminal_queries();

// True once the replies hold the DA1 answer (CSI ? ... c).
bool replies_complete(std::string_view replies);

// Reads the kitty OK, the sixel attribute of DA1 and the XTSMGRAPHICS pixel size out of the
// replies; columns and rows are used to turn a pixel size into a cell size.
void parse_replies(std::string_view replies, graphics::TerminalCaps& caps);

// Sends the queries on out_fd and reads the replies on in_fd for at most timeout_ms. Skips the
// queries (plain caps) when TERM is "dumb" or in_fd is not a terminal. Fills columns/rows and,
// when the terminal reports pixels, the cell size from TIOCGWINSZ as a fallback.
graphics::TerminalCaps query_terminal(int in_fd, int out_fd, int timeout_ms);

} // namespace jex::terminal
