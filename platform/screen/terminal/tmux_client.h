#pragma once
// What tmux knows about the terminal outside it, for a program running in one of its panes.
#include <string_view>

namespace jex::terminal {

struct TmuxClient {
    bool passthrough = false; // allow-passthrough is on
    bool kitty = false;       // the outer terminal speaks the kitty graphics protocol
    bool top_left = false;    // the pane starts at the terminal's top left corner
};

// Reads the answer of `tmux display-message -p` with the format below.
TmuxClient parse_tmux_client(std::string_view answer);
// Asks the tmux server of this pane ($TMUX); all false when it cannot be asked.
TmuxClient ask_tmux_client();
// From here on ask_tmux_client starts no program and answers all false: for a run that holds
// the board's ports, which a started program would inherit.
void forbid_tmux_client();

} // namespace jex::terminal
