/*
 * Runs the tmux command once per question, reads one line of four words and turns them into three
 * flags. Every failure ends in false flags: no pipe gives a default TmuxClient, and an empty
 * answer gives empty words that match nothing.
 */
#include "platform/screen/terminal/tmux_client.h"

#include <cstdio>
#include <string>

namespace jex::terminal {
namespace {

// A fixed command: nothing from outside goes into it.
constexpr const char* kQuery = "tmux display-message -p '#{allow-passthrough} #{pane_top} #{pane_left} #{client_termname}' 2>/dev/null";

// Set once and never cleared, so the ban lasts for the rest of the process.
bool forbidden = false;

// Outer terminal types known to draw kitty graphics.
constexpr std::string_view kKittyTerms[] = {"xterm-kitty", "xterm-ghostty", "ghostty", "wezterm"};

std::string_view next_word(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    // With no separator left, npos is cut to the text's size and the last word runs to the end.
    const std::size_t end = std::min(text.find_first_of(" \n"), text.size());
    std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

} // namespace

// "on 0 0 xterm-kitty" sets all three flags. If the first value is empty the words shift: " 0 0
// xterm-kitty" reads passthrough as "0", which leaves it false.
TmuxClient parse_tmux_client(std::string_view answer) {
    TmuxClient client;
    const std::string_view passthrough = next_word(answer);
    const std::string_view top = next_word(answer), left = next_word(answer);
    const std::string_view term = next_word(answer);
    client.passthrough = passthrough == "1" || passthrough == "on" || passthrough == "all";
    client.top_left = top == "0" && left == "0";
    for (std::string_view known : kKittyTerms) client.kitty = client.kitty || term == known;
    return client;
}

void forbid_tmux_client() { forbidden = true; }

TmuxClient ask_tmux_client() {
    if (forbidden) return {};
    std::FILE* pipe = popen(kQuery, "r");
    if (!pipe) return {};
    char answer[256] = {};
    const std::size_t n = std::fread(answer, 1, sizeof answer - 1, pipe);
    pclose(pipe);
    return parse_tmux_client(std::string_view(answer, n));
}

} // namespace jex::terminal
