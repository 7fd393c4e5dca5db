// The timing view of the built analyzer on a pseudo-terminal, with libvterm as the terminal.
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/vterm_harness.h"
#include "tests/support/fixtures.h"

namespace {

using jex::e2e::LaunchOptions;
using jex::e2e::TerminalSession;

const std::string kIndent(24, ' ');
const std::string kMenuTitle = kIndent + "JEX LOGIC ANALYZER Rev 1.0";
// Title at x 211, y 5 and readout at x 131, y 20 land in cells (26, 0) and (16, 2).
const std::string kTitleRow = std::string(26, ' ') + "JEX LOGIC ANALYZER - TIMING";
const std::string kReadoutAtTrigger = std::string(16, ' ') + "   +0     +0.000     07ff   0000 0111 1111 1111";
const std::string kReadoutOneRight = std::string(16, ' ') + "   +1     +0.050     07ff   0000 0111 1111 1111";

// U+2800..U+28FF in UTF-8: E2, then A0..A3.
bool has_braille(const std::string& s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '\xe2' && (static_cast<unsigned char>(s[i + 1]) & 0xFC) == 0xA0) return true;
    return false;
}

class TimingE2eTest : public ::testing::Test {
protected:
    LaunchOptions options() const {
        LaunchOptions o;
        o.program = JEX_ANALYZER_PATH;
        o.directory = scratch.path().string();
        return o;
    }
    void SetUp() override { scratch.write_file("JEXLOGIC.CFG", "390\n1\n40\n16\n"); }
    static void expect_menu(TerminalSession& term) {
        auto menu_shown = [&term] {
            return term.row(1) == kMenuTitle && term.row(11) == kIndent + "F6  - timing" &&
                   term.row(16) == kIndent + "F10 - exit" && term.row(20).empty();
        };
        ASSERT_TRUE(term.wait_until(menu_shown)) << term.text();
    }
    jex::testing::ScratchDir scratch;
};

TEST_F(TimingE2eTest, BrailleShowsTitleAndReadoutRightMovesItEscReturnsToTheMenu) {
    TerminalSession term(options());
    ASSERT_TRUE(term.started());
    expect_menu(term);

    term.function_key(6);
    ASSERT_TRUE(term.wait_for_row(0, kTitleRow)) << term.text();
    ASSERT_TRUE(term.wait_for_row(2, kReadoutAtTrigger)) << term.text();
    // Channel 0's label as a character, its waveform as braille.
    auto channel_row_shown = [&term] {
        const std::string r = term.row(5);
        return r.rfind("0", 0) == 0 && has_braille(r);
    };
    EXPECT_TRUE(term.wait_until(channel_row_shown)) << term.text();

    term.key(VTERM_KEY_RIGHT);
    ASSERT_TRUE(term.wait_for_row(2, kReadoutOneRight)) << term.text();

    term.key(VTERM_KEY_ESCAPE);
    expect_menu(term);
    EXPECT_FALSE(has_braille(term.text())) << "braille left on the text screen";

    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
    // libvterm prints a kitty query it does not know: it went out on the alternate screen,
    // which is gone now, and nothing of it is left on the shell's screen.
    EXPECT_EQ(term.text().find("Gi=31"), std::string::npos) << term.text();
}

TEST_F(TimingE2eTest, TerminalAnsweringSixelGetsASixelFrame) {
    LaunchOptions o = options();
    // A sixel terminal that tells its text area (800x500: cells of 10x20) only through XTSMGRAPHICS.
    o.da1_reply = "\033[?2;0;800;500S\033[?2;0;1000;1000S\033[?62;4;22c";
    o.capture_raw = true;
    TerminalSession term(o);
    expect_menu(term);

    term.function_key(6);
    auto frame_sent = [&term] {
        const std::string& raw = term.raw_output();
        const std::size_t start = raw.find("\033P0;1;0q\"1;1;640;400");
        return start != std::string::npos && raw.find("\033\\", start) != std::string::npos;
    };
    ASSERT_TRUE(term.wait_until(frame_sent)) << term.raw_output().size() << " bytes written";

    term.key(VTERM_KEY_ESCAPE);
    expect_menu(term);
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

} // namespace
