#pragma once
// What the terminal can show: a kitty graphics query, the sixel geometry queries, the cell size
// and DA1 (which every terminal answers, so it ends the wait). Asked once the alternate screen
// is on, so nothing a terminal fails to understand lands on the user's own screen.
#include <string>
#include <string_view>

#include "platform/graphics/presenters.h"

namespace jex::terminal {

// The queries, in the order they are sent. Inside tmux the kitty query goes through its
// passthrough: tmux would otherwise show it as the pane title.
std::string terminal_queries(bool inside_tmux);

// True once the replies hold the DA1 answer (CSI ? ... c).
bool replies_complete(std::string_view replies);

// Reads the kitty OK, the sixel attribute of DA1, the cell size and the XTSMGRAPHICS area and
// limit out of the replies; columns and rows turn a pixel area into a cell size where the cell
// size is not known yet. Answers out of any sane range are ignored.
void parse_replies(std::string_view replies, graphics::TerminalCaps& caps);

// Sends the queries on out_fd and reads the replies on in_fd for at most timeout_ms. Skips the
// queries (plain caps) when TERM is "dumb" or in_fd is not a terminal. Fills columns/rows and,
// when the terminal reports pixels, the cell size from TIOCGWINSZ as a fallback.
graphics::TerminalCaps query_terminal(int in_fd, int out_fd, int timeout_ms);

} // namespace jex::terminal
