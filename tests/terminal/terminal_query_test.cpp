// The start-up queries: what the replies mean, and that a silent terminal does not hold us up.
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "platform/screen/terminal/terminal_query.h"

namespace {

using jex::graphics::TerminalCaps;
using jex::terminal::parse_replies;
using jex::terminal::replies_complete;

TEST(TerminalQuery, RepliesGiveCapabilities) {
    const struct {
        const char* replies;
        bool kitty;
        bool sixel;
        int cell_width;
        int cell_height;
        int graphics_width = 0;
        int graphics_height = 0;
    } cases[] = {
        {"\033[?62;4;22c", false, true, 0, 0},
        {"\033[?63;1;2;4;6;9;15;16;22;28c", false, true, 0, 0},
        {"\033[?62;42;22c", false, false, 0, 0},                 // 42 is not 4
        {"\033[?4c", false, false, 0, 0},                        // the first number is the class
        {"\033[?1;2c", false, false, 0, 0},
        {"\033_Gi=31;OK\033\\\033[?62;22c", true, false, 0, 0},
        {"\033_Gi=31;EINVAL\033\\\033[?62;22c", false, false, 0, 0},
        {"\033[?2;0;800;500S\033[?62;4c", false, true, 10, 20},
        {"\033[?2;3;0;0S\033[?62;4c", false, true, 0, 0},        // status 3: no geometry
        {"\033[?2;0;99999999999;5S\033[?1c", false, false, 0, 0}, // garbage: no cell size
        // xterm: the area now, then its limit.
        {"\033[?2;0;480;325S\033[?2;0;1000;1000S\033[?63;4c", false, true, 6, 13, 1000, 1000},
        {"\033[?2;0;1000;875S\033[?2;0;1000;1000S\033[?63;4c", false, true, 0, 0, 1000, 1000}, // cut at the limit
        {"\033[6;20;9t\033[?62;c", false, false, 9, 20},         // the cell size itself
        {"\033[6;0;9t\033[6;9000;9t\033[?62;c", false, false, 0, 0},
        {"\033[6;20;9t\033[?2;0;480;325S\033[?62;c", false, false, 9, 20}, // the cell size wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replies + 1);
        TerminalCaps caps;
        parse_replies(c.replies, caps);
        EXPECT_EQ(caps.kitty, c.kitty);
        EXPECT_EQ(caps.sixel, c.sixel);
        EXPECT_EQ(caps.cell_width, c.cell_width);
        EXPECT_EQ(caps.cell_height, c.cell_height);
        EXPECT_EQ(caps.graphics_width, c.graphics_width);
        EXPECT_EQ(caps.graphics_height, c.graphics_height);
    }
}

TEST(TerminalQuery, WaitEndsWithTheDa1Reply) {
    EXPECT_FALSE(replies_complete(""));
    EXPECT_FALSE(replies_complete("\033_Gi=31;OK\033\\"));
    EXPECT_FALSE(replies_complete("\033[?2;0;800;500S"));
    EXPECT_FALSE(replies_complete("\033[?62;4"));
    EXPECT_TRUE(replies_complete("\033[?2;0;800;500S\033[?62;4c"));
}

// What the start-up wait reads is the answers, in the order they came, and keys typed meanwhile.
TEST(TerminalQuery, AnswersAreSplitFromKeysTypedMeanwhile) {
    const struct {
        const char* input;
        const char* answers;
        const char* typed;
    } cases[] = {
        {"\033_Gi=31;OK\033\\\033[?2;0;800;500S\033[?62;4c", "\033_Gi=31;OK\033\\\033[?2;0;800;500S\033[?62;4c", ""},
        {" \033[?62;4c\033OQ", "\033[?62;4c", " \033OQ"},
        {"a\033[6;20;9tb\033[A\033[6~", "\033[6;20;9t", "ab\033[A\033[6~"},
        {"\033[?62;4", "", "\033[?62;4"},             // cut short: left to the keys
        {"\033_Gi=31;O", "", "\033_Gi=31;O"},
        {"\033[5;2t\033[?1;2c", "\033[?1;2c", "\033[5;2t"}, // only the cell size report is an answer
        {"\033", "", "\033"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        std::string answers, typed;
        jex::terminal::split_answers(c.input, answers, typed);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(typed, c.typed);
    }
}

class PtyQuery : public ::testing::Test {
protected:
    void SetUp() override {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        ws.ws_xpixel = 804; // with a border: the cell size rounds down
        ws.ws_ypixel = 410;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("TMUX");
    }
    void TearDown() override {
        ::close(master);
        ::close(slave);
    }
    std::string sent() const {
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        char buffer[512];
        ssize_t n = ::read(master, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    int master = -1;
    int slave = -1;
};

TEST_F(PtyQuery, SilentTerminalGivesPlainCapsAfterTheTimeout) {
    TerminalCaps caps = jex::terminal::query_terminal(slave, slave, 50);
    EXPECT_FALSE(caps.kitty);
    EXPECT_FALSE(caps.sixel);
    EXPECT_EQ(caps.columns, 80);
    EXPECT_EQ(caps.rows, 25);
    EXPECT_EQ(caps.cell_width, 10);
    EXPECT_EQ(caps.cell_height, 16);
    EXPECT_EQ(sent(), jex::terminal::terminal_queries(false));
}

// tmux would show the kitty query as the pane title: inside it, the query goes through its
// passthrough (or is dropped there), and only the rest is asked of tmux itself.
TEST_F(PtyQuery, InsideTmuxTheKittyQueryIsWrapped) {
    setenv("TMUX", "/tmp/tmux-0/default,1,0", 1);
    TerminalCaps caps = jex::terminal::query_terminal(slave, slave, 50);
    unsetenv("TMUX");
    EXPECT_TRUE(caps.tmux);
    const std::string queries = sent();
    EXPECT_EQ(queries.rfind("\033Ptmux;\033\033_Gi=31,", 0), 0u);
    EXPECT_EQ(queries.find("\033_G", 9), std::string::npos);
    EXPECT_EQ(queries.find("\033_G"), 8u); // only inside the wrapper, its ESC doubled
    EXPECT_NE(queries.find("\033[c"), std::string::npos);
}

TEST_F(PtyQuery, AnswersAlreadyWaitingAreRead) {
    std::string answer = "\033_Gi=31;OK\033\\\033[?2;0;640;400S\033[?62;4;22c";
    ASSERT_EQ(::write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    TerminalCaps caps = jex::terminal::query_terminal(slave, slave, 2000);
    EXPECT_TRUE(caps.kitty);
    EXPECT_TRUE(caps.sixel);
    // The window's own pixel size decides the cell size; the sixel area does not overrule it.
    EXPECT_EQ(caps.cell_width, 10);
    EXPECT_EQ(caps.cell_height, 16);
}

TEST_F(PtyQuery, DumbTerminalIsNotAsked) {
    setenv("TERM", "dumb", 1);
    jex::terminal::query_terminal(slave, slave, 50);
    EXPECT_EQ(sent(), "");
}

} // namespace
