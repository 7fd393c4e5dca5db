// The built diagnostics program on a pseudo-terminal, with libvterm as the terminal.
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/vterm_harness.h"
#include "tests/support/fixtures.h"

namespace {

using jex::e2e::LaunchOptions;
using jex::e2e::TerminalSession;

constexpr const char* kConfigNotice = "CAN NOT OPEN CONFIG FILE - USING DEFAULTS - PRESS ANY KEY";
const std::string kIndent(24, ' ');

class DiagnosticsE2eTest : public ::testing::Test {
protected:
    LaunchOptions options() const {
        LaunchOptions o;
        o.program = JEX_DIAGNOSTICS_PATH;
        o.directory = scratch.path().string();
        return o;
    }
    // The whole menu, not one row of it: the terminal may be mid-way through a redraw.
    static void expect_menu(TerminalSession& term) {
        auto menu_shown = [&term] {
            return term.row(1) == kIndent + "JEX LOGIC ANALYZER DIAGNOSTICS Rev 1.0" &&
                   term.row(6) == kIndent + "F1  - reset test" && term.row(12) == kIndent + "F7  - interface tests" &&
                   term.row(13) == kIndent + "F10 - exit" && term.row(14).empty();
        };
        ASSERT_TRUE(term.wait_until(menu_shown)) << term.text();
    }
    jex::testing::ScratchDir scratch;
};

TEST_F(DiagnosticsE2eTest, NoticeMenuResetTestKeyAndExit) {
    TerminalSession term(options());
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.wait_for_text(kConfigNotice)) << term.text();
    term.type(" ");
    expect_menu(term);

    term.function_key(1);
    ASSERT_TRUE(term.wait_for_row(14, "RESET TEST 8000 this should read 8000 - press any key")) << term.text();
    term.type("x");
    ASSERT_TRUE(term.wait_for_row(14, "")) << term.text();
    expect_menu(term);

    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
}

// The panel and the port test on the real terminal: Esc leaves the panel, 8 the port test.
TEST_F(DiagnosticsE2eTest, PanelAndPortTestReturnToMenu) {
    scratch.write_file("JEXLOGIC.CFG", "390\n1\n40\n16\n");
    TerminalSession term(options());
    expect_menu(term);

    term.function_key(6);
    ASSERT_TRUE(term.wait_for_row(13, kIndent + "ESC - EXIT")) << term.text();
    term.function_key(1);
    ASSERT_TRUE(term.wait_for_row(3, kIndent + "F1  - clock select S0,S1,S2 01")) << term.text();
    term.key(VTERM_KEY_ESCAPE);
    expect_menu(term);

    term.function_key(7);
    ASSERT_TRUE(term.wait_for_text("8 - exit")) << term.text();
    term.type("6");
    ASSERT_TRUE(term.wait_for_text("from port 0391")) << term.text();
    term.type("8");
    expect_menu(term);

    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

// The notice names the configured channel count; a self-test's wait and the port test's choice
// each take an extended key whole, so the next wait still waits.
TEST_F(DiagnosticsE2eTest, EightChannelBoardAndWholeKeystrokes) {
    using namespace std::chrono_literals;
    scratch.write_file("JEXLOGIC.CFG", "390\n1\n40\n8\n");
    TerminalSession term(options());
    expect_menu(term);
    EXPECT_EQ(term.row(3), kIndent + "service program for the 8-channel board");

    term.function_key(1);
    ASSERT_TRUE(term.wait_for_text("- press any key")) << term.text();
    term.key(VTERM_KEY_DOWN);
    expect_menu(term);
    term.function_key(2);
    ASSERT_TRUE(term.wait_for_text("ADDRESS TEST COMPLETE - press any key")) << term.text();
    term.pump_for(300ms);
    EXPECT_NE(term.text().find("ADDRESS TEST COMPLETE - press any key"), std::string::npos) << "the wait must hold";
    term.type(" ");
    expect_menu(term);

    term.function_key(7);
    ASSERT_TRUE(term.wait_for_text("8 - exit")) << term.text();
    term.function_key(1, VTERM_MOD_ALT); // no character: not a choice, and nothing left over
    term.type("8");
    expect_menu(term);
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

// F8 on the real terminal: the notice names it; without the plug the inputs are left out and
// every other part passes; Esc typed right after the answer stops the run at its first wait.
TEST_F(DiagnosticsE2eTest, ExtendedTestsRunAndEscStopsThem) {
    scratch.write_file("JEXLOGIC.CFG", "390\n1\n40\n16\n");
    TerminalSession term(options());
    expect_menu(term);
    EXPECT_EQ(term.row(4), kIndent + "choose a test with its function key, F8 extended tests");

    term.function_key(8);
    ASSERT_TRUE(term.wait_for_text("loopback plug fitted (y/n)?")) << term.text();
    term.type("n");
    ASSERT_TRUE(term.wait_for_text("extended tests complete - press any key")) << term.text();
    const std::string summary = term.text();
    for (const char* line : {"        memory          PASS", "        counting        PASS", "        wrap bit        PASS",
                             "        oscillator      PASS", "        input channels  NOT TESTED",
                             "        external clock  NOT TESTED"})
        EXPECT_NE(summary.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << summary;
    term.type(" ");
    expect_menu(term);

    term.function_key(8);
    ASSERT_TRUE(term.wait_for_text("loopback plug fitted (y/n)?")) << term.text();
    term.type("y");
    term.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.wait_for_text("extended tests stopped - press any key")) << term.text();
    EXPECT_NE(term.text().find("        external clock  NOT RUN"), std::string::npos) << term.text();
    term.type(" ");
    expect_menu(term);
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

} // namespace
