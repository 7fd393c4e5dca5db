// The built analyzer on a pseudo-terminal, with libvterm as the terminal.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/vterm_harness.h"
#include "tests/support/fixtures.h"

namespace {

using jex::e2e::LaunchOptions;
using jex::e2e::TerminalSession;
using jex::e2e::occurrences;

// One test compares this with the whole of row 0 and others search for it anywhere on the screen,
// so it must match the program's message character for character.
constexpr const char* kConfigNotice = "CAN NOT OPEN CONFIG FILE - USING DEFAULTS - PRESS ANY KEY";
// Rows are compared from column 0, and TerminalSession::row strips trailing blanks only, so the 24
// leading blanks are part of each expected text.
const std::string kIndent(24, ' ');

// A zero-based screen row and the exact text it must hold. The text carries no trailing blanks,
// because row() cuts them off.
struct MenuRow {
    int row;
    std::string text;
};

// An empty text demands a blank row. Rows 3 to 5 and 18 to 23 are not listed, so the tests that
// walk this table accept whatever stands there.
const MenuRow kMenuRows[] = {
    {0, ""},
    {1, kIndent + "JEX LOGIC ANALYZER Rev 1.0"},
    {2, ""},
    {6, kIndent + "F1  - trigger XXXX XXXX"},
    {7, kIndent + "F2  - trigger valid for 1 clock(s)"},
    {8, kIndent + "F3  - clock  20.00 Mhz  0.050 uSec"},
    {9, kIndent + "F4  - acquire"},
    {10, kIndent + "F5  - state"},
    {11, kIndent + "F6  - timing"},
    {12, kIndent + "F7  - file"},
    {13, kIndent + "F8  - repeat"},
    {14, kIndent + "F9  - INFO"},
    {15, ""},
    {16, kIndent + "F10 - exit"},
    {17, ""},
    {24, ""},
};

// GoogleTest builds a new fixture object for each test, so tests never share a scratch directory.
// The cases looped over inside one test do share it.
class AnalyzerE2eTest : public ::testing::Test {
protected:
    // Rows come before columns here, while the program's own messages put columns first. The
    // defaults are the smallest size the program accepts; one row less already brings up its size
    // notice.
    LaunchOptions options(int rows = 25, int columns = 80) const {
        LaunchOptions o;
        o.program = JEX_ANALYZER_PATH;
        o.directory = scratch.path().string();
        o.rows = rows;
        o.columns = columns;
        return o;
    }
    // Past the missing-configuration notice to the first menu.
    static void reach_menu(TerminalSession& term) {
        // A failed ASSERT leaves only this helper, not the test that called it. The macro also
        // needs the function to return void.
        ASSERT_TRUE(term.wait_for_text(kConfigNotice)) << term.text();
        term.type(" ");
        // F10 is the lowest menu row that has text, so its arrival is the sign that the menu is up
        // and keys can be sent.
        ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
    }

    // As a fixture member it outlives the TerminalSession objects local to the test bodies, so the
    // directory is still there while the program runs in it.
    jex::testing::ScratchDir scratch;
};

TEST_F(AnalyzerE2eTest, ConfigNoticeThenMenuRowsThenF10RestoresTerminal) {
    TerminalSession term(options());
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.wait_for_row(0, kConfigNotice)) << term.text();
    EXPECT_TRUE(term.alternate_screen());
    // The notice is still on the screen, so the first wait in reach_menu succeeds at once and its
    // space is the first key the program gets.
    reach_menu(term);
    for (const auto& r : kMenuRows) EXPECT_EQ(term.row(r.row), r.text) << "row " << r.row << "\n" << term.text();
    // The cursor stays after the last menu line.
    EXPECT_EQ(term.cursor_row(), 17);
    EXPECT_EQ(term.cursor_column(), 0);

    term.function_key(10);
    // Must come before modes_restored: it collects the exit status and reads the last output, and
    // the check depends on both.
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
}

TEST_F(AnalyzerE2eTest, F2TogglesAndOtherKeysOnlyRedraw) {
    TerminalSession term(options());
    reach_menu(term);
    const std::string one = kIndent + "F2  - trigger valid for 1 clock(s)";
    const std::string two = kIndent + "F2  - trigger valid for 2 clock(s)";

    term.function_key(2);
    ASSERT_TRUE(term.wait_for_row(7, two)) << term.text();
    // Modified F2s, F12, Esc and letters are other keys: the next plain F2 must bring back 1.
    term.function_key(2, VTERM_MOD_SHIFT);
    // The keys are sent without waits between them. They queue in the terminal and the program
    // takes them in order, so the outcome shows only after the plain F2 that follows.
    term.function_key(2, VTERM_MOD_CTRL);
    term.function_key(2, VTERM_MOD_ALT);
    term.function_key(12);
    term.key(VTERM_KEY_ESCAPE);
    term.type("x");
    term.function_key(2);
    ASSERT_TRUE(term.wait_for_row(7, one)) << term.text();
    // A second toggle shows that the keys in between left nothing behind that would swallow or
    // double a later F2.
    term.function_key(2);
    ASSERT_TRUE(term.wait_for_row(7, two)) << term.text();

    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

// The statuses are 128 plus the signal number: 15 gives 143, 2 gives 130 and 1 gives 129. The
// harness reports the same number for a program killed outright by the signal, so it is the modes
// check that proves the clean-up ran.
TEST_F(AnalyzerE2eTest, EndingSignalsRestoreTerminalWithTheirStatus) {
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        // Each signal ends the program, so each case needs a session of its own.
        TerminalSession term(options());
        reach_menu(term);
        term.send_signal(c.signal);
        EXPECT_EQ(term.wait_exit(), c.status);
        EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
    }
}

TEST_F(AnalyzerE2eTest, CtrlCFromTheKeyboardEndsLikeSigint) {
    TerminalSession term(options());
    reach_menu(term);
    // The byte 3 is what a terminal sends for Ctrl+C. The status is the same whether the terminal
    // driver turns it into SIGINT or the program reads it as a key.
    term.send_raw("\x03");
    EXPECT_EQ(term.wait_exit(), 130);
    EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
}

TEST_F(AnalyzerE2eTest, TooSmallTerminalWaitsForResize) {
    // These are 20 rows and 60 columns, which the notice reports as 60x20.
    TerminalSession term(options(20, 60));
    ASSERT_TRUE(term.wait_for_text("terminal is 60x20; jexlogic needs 80x25 - please enlarge it")) << term.text();
    // Keys are ignored while the notice shows: the configuration notice must still wait for one.
    term.type("a");
    term.resize(25, 80);
    ASSERT_TRUE(term.wait_for_row(0, kConfigNotice)) << term.text();
    // The size notice has to be wiped, not just partly covered by the configuration notice.
    EXPECT_EQ(term.text().find("enlarge"), std::string::npos) << term.text();
    reach_menu(term);

    // Only one row short with the width still sufficient, which checks the height limit on its own
    // and right at its edge.
    term.resize(24, 80);
    ASSERT_TRUE(term.wait_for_text("terminal is 80x24")) << term.text();
    term.resize(25, 80);
    // No key is sent after enlarging, so the menu must come back by itself, with the F2 setting
    // unchanged.
    ASSERT_TRUE(term.wait_for_row(7, kIndent + "F2  - trigger valid for 1 clock(s)")) << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

// F1 dismisses the configuration notice, Down the info screen: each is one whole keystroke, so the
// next message waits for its own key. Ctrl+S is no flow control: output goes on, Esc still works.
TEST_F(AnalyzerE2eTest, ExtendedKeysEndOneWaitAndCtrlSFreezesNothing) {
    using namespace std::chrono_literals;
    TerminalSession term(options());
    ASSERT_TRUE(term.wait_for_text(kConfigNotice)) << term.text();
    // The byte 19 is Ctrl+S. With IXON set the terminal driver would stop the output here, and the
    // menu awaited below would never arrive.
    term.send_raw("\x13");
    term.function_key(1);
    ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
    term.function_key(7);
    term.function_key(2);
    // No file of this name is put in the scratch directory, so opening it has to fail. type()
    // turns the final carriage return into the Enter key.
    term.type("missing.cap\r");
    ASSERT_TRUE(term.wait_for_text("CAN NOT OPEN FILE - PRESS ANY KEY")) << term.text();
    // Waiting for the text would pass even if it flashed by. An extended key arrives as several
    // bytes, F1 for instance as ESC, O and P, and a left-over byte would dismiss the message
    // during this pause.
    term.pump_for(300ms);
    EXPECT_NE(term.text().find("CAN NOT OPEN FILE - PRESS ANY KEY"), std::string::npos) << "the message must wait";
    term.key(VTERM_KEY_INS);
    ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();

    term.function_key(9);
    ASSERT_TRUE(term.wait_for_text("build it for $200")) << term.text();
    term.key(VTERM_KEY_DOWN);
    ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
    term.send_raw("\x13");
    term.function_key(9);
    ASSERT_TRUE(term.wait_for_text("build it for $200")) << "output stopped after Ctrl+S\n" << term.text();
    term.pump_for(300ms);
    EXPECT_NE(term.text().find("build it for $200"), std::string::npos) << "the second info screen must wait";
    term.type(" ");

    term.function_key(4);
    term.send_raw("\x13");
    term.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
}

TEST_F(AnalyzerE2eTest, WithoutTerminalSaysSoAndExitsWithTwo) {
    // The program finds one byte and then end of input on its standard input, so it cannot hang
    // waiting for a key.
    jex::e2e::PlainRun run = jex::e2e::run_without_terminal(JEX_ANALYZER_PATH, scratch.path().string(), "a");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "analyzer: needs a terminal\n");
    // Standard output must stay empty, so not even a terminal escape sequence may be written
    // before the refusal.
    EXPECT_EQ(run.out, "");
}

} // namespace

namespace {
// The harness itself: a program that cannot clean up must not pass for one that did.
TEST_F(AnalyzerE2eTest, KilledProgramLeavesModesUnrestored) {
    TerminalSession term(options());
    reach_menu(term);
    term.send_signal(SIGKILL);
    // SIGKILL cannot be caught, so the program has no chance to clean up. The status is 128 + 9 =
    // 137.
    EXPECT_EQ(term.wait_exit(), 128 + SIGKILL);
    EXPECT_FALSE(term.modes_restored()) << term.describe_modes();
    EXPECT_TRUE(term.alternate_screen());
}
} // namespace

namespace {

// Braille patterns run from U+2800 to U+28FF, and in UTF-8 their first two bytes are one of these
// four pairs. U+2840, for example, is E2 A1 80, so the third byte need not be checked.
bool has_braille(const std::string& text) {
    for (const char* lead : {"\xe2\xa0", "\xe2\xa1", "\xe2\xa2", "\xe2\xa3"})
        if (text.find(lead) != std::string::npos) return true;
    return false;
}

// The timing view on each kind of terminal the start-up queries can find, and back to the menu.
TEST_F(AnalyzerE2eTest, TimingViewShownByTheTerminalsOwnMeansThenMenuRestored) {
    const struct {
        const char* name;
        // Replaces libvterm's DA1 answer; empty keeps it. Both graphics replies describe the same
        // cells: 800 by 500 pixels over 80 columns and 25 rows gives 10 by 20, and the report
        // 6;20;10 names the height first.
        std::string da1_reply;
        std::string frame_start; // empty: braille cells on the screen
        std::string update;      // what a cursor step sends
    } cases[] = {
        // Cell sizes as each kind tells them: the sixel area, the cell size report.
        {"sixel", "\033[?2;0;800;500S\033[?2;0;1000;1000S\033[?62;4;22c", "\0337\033[H\033P", "H\033P"},
        {"kitty", "\033_Gi=31;OK\033\\\033[6;20;10t\033[?62;22c", "\033_Ga=T", "\033_Ga=f"},
        {"braille", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchOptions o = options();
        o.da1_reply = c.da1_reply;
        // The screen text cannot show sixel or kitty pictures, so those cases are judged by the
        // bytes the program sent.
        o.capture_raw = true;
        TerminalSession term(o);
        reach_menu(term);
        term.function_key(6);
        if (c.frame_start.empty()) {
            ASSERT_TRUE(term.wait_until([&] { return has_braille(term.text()); })) << term.text();
            EXPECT_FALSE(term.cursor_visible());
        } else {
            ASSERT_TRUE(term.wait_until([&] { return occurrences(term.raw_output(), c.frame_start) == 1; }));
            // A moved cursor: both send only the changed parts (sixel as pictures placed on their cells).
            const std::size_t before = occurrences(term.raw_output(), c.update);
            // For sixel the update text is also the tail of frame_start, so the count is already
            // at least 1 before the key. Only its growth proves that something new was sent.
            term.key(VTERM_KEY_RIGHT);
            ASSERT_TRUE(term.wait_until([&] { return occurrences(term.raw_output(), c.update) > before; }));
            // The step must not have sent a second full frame.
            EXPECT_EQ(occurrences(term.raw_output(), c.frame_start), 1u);
        }
        term.key(VTERM_KEY_ESCAPE);
        ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
        for (const auto& r : kMenuRows) EXPECT_EQ(term.row(r.row), r.text) << "row " << r.row << "\n" << term.text();
        EXPECT_FALSE(has_braille(term.text()));
        EXPECT_TRUE(term.cursor_visible());
        if (std::string(c.name) == "kitty") {
            // This is the kitty protocol's delete command. The screen text cannot tell whether a
            // picture was removed, so the raw bytes are searched for it.
            EXPECT_NE(term.raw_output().find("\033_Ga=d"), std::string::npos);
        }
        term.function_key(10);
        EXPECT_EQ(term.wait_exit(), 0);
    }
}

} // namespace

namespace {
TEST_F(AnalyzerE2eTest, TerminalTypeThatCannotDrawIsRefused) {
    for (const char* term_type : {"no-such-terminal", "dumb"}) {
        SCOPED_TRACE(term_type);
        LaunchOptions o = options();
        o.term = term_type;
        TerminalSession term(o);
        // The program ends before any menu, so reach_menu is not used. Waiting for the exit also
        // brings its message onto the screen for the check below.
        EXPECT_EQ(term.wait_exit(), 2);
        EXPECT_NE(term.text().find(std::string("analyzer: cannot use terminal type \"") + term_type + "\""),
                  std::string::npos)
            << term.text();
        EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
    }
}
} // namespace
