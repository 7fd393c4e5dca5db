// What tmux says about the terminal outside it decides whether kitty pictures go through.
#include <gtest/gtest.h>

#include "platform/screen/terminal/tmux_client.h"

namespace {

using jex::terminal::parse_tmux_client;

TEST(TmuxClient, AnswerGivesPassthroughOuterKittyAndPanePlace) {
    const struct {
        const char* answer;
        bool passthrough, kitty, top_left;
    } cases[] = {
        {"1 0 0 xterm-kitty\n", true, true, true},
        {"on 0 0 wezterm\n", true, true, true},
        {"0 0 0 xterm-kitty\n", false, true, true},  // passthrough off
        {"1 12 0 xterm-kitty\n", true, true, false}, // a lower pane
        {"1 0 0 xterm-256color\n", true, false, true},
        {"1 0 0 xterm-kitty-like\n", true, false, true},
        {"", false, false, false},                   // no server, or no answer
        {"garbage", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const auto client = parse_tmux_client(c.answer);
        EXPECT_EQ(client.passthrough, c.passthrough);
        EXPECT_EQ(client.kitty, c.kitty);
        EXPECT_EQ(client.top_left, c.top_left);
    }
}

} // namespace
