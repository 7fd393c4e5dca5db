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
        {"\033[?2;0;99999999999;5S\033[?1c", false, false, 1250, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replies + 1);
        TerminalCaps caps;
        parse_replies(c.replies, caps);
        EXPECT_EQ(caps.kitty, c.kitty);
        EXPECT_EQ(caps.sixel, c.sixel);
        EXPECT_EQ(caps.cell_width, c.cell_width);
        EXPECT_EQ(caps.cell_height, c.cell_height);
    }
}

TEST(TerminalQuery, WaitEndsWithTheDa1Reply) {
    EXPECT_FALSE(replies_complete(""));
    EXPECT_FALSE(replies_complete("\033_Gi=31;OK\033\\"));
    EXPECT_FALSE(replies_complete("\033[?2;0;800;500S"));
    EXPECT_FALSE(replies_complete("\033[?62;4"));
    EXPECT_TRUE(replies_complete("\033[?2;0;800;500S\033[?62;4c"));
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
    EXPECT_EQ(sent(), jex::terminal::terminal_queries());
}

TEST_F(PtyQuery, AnswersAlreadyWaitingAreRead) {
    std::string answer = "\033_Gi=31;OK\033\\\033[?2;0;640;400S\033[?62;4;22c";
    ASSERT_EQ(::write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    TerminalCaps caps = jex::terminal::query_terminal(slave, slave, 2000);
    EXPECT_TRUE(caps.kitty);
    EXPECT_TRUE(caps.sixel);
    EXPECT_EQ(caps.cell_width, 8);
    EXPECT_EQ(caps.cell_height, 16);
}

TEST_F(PtyQuery, DumbTerminalIsNotAsked) {
    setenv("TERM", "dumb", 1);
    jex::terminal::query_terminal(slave, slave, 50);
    EXPECT_EQ(sent(), "");
}

} // namespace
