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

// How long start-up waits at most for the DA1 answer, the last of the answers: long enough for
// a link across a continent. Answers that come later still are taken among the keys.
constexpr int kAnswerWaitMs = 2500;

// Sends the queries on out_fd and reads the replies on in_fd until the DA1 answer, for at most
// timeout_ms. Skips the queries (plain caps) when TERM is "dumb" or in_fd is not a terminal.
// Fills columns/rows and, when the terminal reports pixels, the cell size from TIOCGWINSZ.
graphics::TerminalCaps query_terminal(int in_fd, int out_fd, int timeout_ms);

// The answers in a stretch of input, in order, and the rest of it: keys typed meanwhile.
// Answers are CSI ? ... c and CSI ? ... S, CSI 6 ; h ; w t, and APC or DCS strings to their ST.
void split_answers(std::string_view input, std::string& answers, std::string& typed);
// Whether the bytes of a control sequence after its ESC [ make one of the answers.
bool is_answer_sequence(std::string_view after_csi);

// What the last query_terminal read besides the caps it made of them: the answers as they came
// and the keys typed during the wait. The terminal backend takes both over in set_caps.
struct StartupRead {
    std::string answers;
    std::string typed;
};
StartupRead take_startup_read();

} // namespace jex::terminal
