// The views' added keys on the built analyzer under a pty, with libvterm as a terminal that has
// no graphics: the timing picture arrives as braille, its texts as characters.
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/vterm_harness.h"
#include "tests/support/fixtures.h"

namespace {

using jex::e2e::LaunchOptions;
using jex::e2e::TerminalSession;

const std::string kIndent(24, ' ');
const std::string kMenuTitle = kIndent + "JEX LOGIC ANALYZER Rev 1.0";
const std::string kTitle = "JEX LOGIC ANALYZER - TIMING";

class AddedKeysE2eTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.write_file("JEXLOGIC.CFG", "390\n1\n40\n16\n"); }
    LaunchOptions options() const {
        LaunchOptions o;
        o.program = JEX_ANALYZER_PATH;
        o.directory = scratch.path().string();
        o.capture_raw = true; // a capture's "ACQUISITION COMPLETE" line flashes by: look in the output
        return o;
    }
    static void expect_menu(TerminalSession& term) {
        ASSERT_TRUE(term.wait_until([&term] { return term.row(1) == kMenuTitle && term.row(20).empty(); })) << term.text();
    }
    // Waits until the row, with its leading blanks removed, is the text given.
    static void expect_row(TerminalSession& term, int row, const std::string& text) {
        auto shown = [&] {
            const std::string r = term.row(row);
            const std::size_t start = r.find_first_not_of(' ');
            return start != std::string::npos && r.substr(start) == text;
        };
        ASSERT_TRUE(term.wait_until(shown)) << "row " << row << " should be '" << text << "'\n" << term.text();
    }
    static bool any_row_starts_with(const TerminalSession& term, char c) {
        for (int r = 1; r < 25; ++r)
            if (term.row(r).rfind(std::string(1, c), 0) == 0) return true;
        return false;
    }
    jex::testing::ScratchDir scratch;
};

TEST_F(AddedKeysE2eTest, ZoomMarkerEdgesFindAgainAndHelpInBothViews) {
    TerminalSession term(options());
    ASSERT_TRUE(term.started());
    expect_menu(term);
    term.function_key(6);
    expect_row(term, 0, kTitle);

    // Zoom: + and - from the main keyboard and from the keypad (application keypad mode).
    term.type("+");
    expect_row(term, 0, kTitle + "  4 PIXELS/SAMPLE");
    term.key(VTERM_KEY_KP_PLUS);
    expect_row(term, 0, kTitle + "  8 PIXELS/SAMPLE");
    term.type("--");
    expect_row(term, 0, kTitle);
    term.key(VTERM_KEY_KP_MINUS);
    expect_row(term, 0, kTitle + "  1 PIXEL/SAMPLE");
    term.type("+");
    expect_row(term, 0, kTitle);

    // Marker at the trigger, cursor one sample on: the second readout line.
    term.type("M");
    term.key(VTERM_KEY_RIGHT);
    expect_row(term, 1, "cursor - marker  +1 clocks  +50.00 ns  20.00 MHz");

    // Down, Up: channel 1, then channel 0. The ramp i / 2 changes every channel at 4096; before
    // that channel 0 changes at 4094 (channel 1 at 4092).
    term.key(VTERM_KEY_DOWN);
    expect_row(term, 3, "D1  high 200.0 ns  low 200.0 ns  period 400.0 ns  2.500 MHz  duty 50.0 %");
    term.key(VTERM_KEY_UP);
    term.type("]");
    expect_row(term, 2, "+2     +0.100     0800   0000 1000 0000 0000");
    term.type("[");
    expect_row(term, 2, "+0     +0.000     07ff   0000 0111 1111 1111");

    // A search for bit 0 set finds the cursor's own sample, where bit 0 has just become set
    // (it is set on 4094, 4095, 4098, 4099, ...). N and B go to where it becomes set again, F
    // and R to every sample that has it.
    term.type("S" + std::string(15, 'X') + "1");
    term.key(VTERM_KEY_ENTER);
    term.type("F");
    expect_row(term, 0, kTitle);
    term.type("N");
    expect_row(term, 2, "+4     +0.200     0801   0000 1000 0000 0001");
    term.type("f");
    expect_row(term, 2, "+5     +0.250     0801   0000 1000 0000 0001");
    term.type("R");
    expect_row(term, 2, "+4     +0.200     0801   0000 1000 0000 0001");
    term.type("b");
    expect_row(term, 2, "+0     +0.000     07ff   0000 0111 1111 1111");

    term.function_key(1);
    expect_row(term, 1, "JEX LOGIC ANALYZER - TIMING KEYS");
    term.type("x");
    expect_row(term, 0, kTitle);
    term.key(VTERM_KEY_ESCAPE);
    expect_menu(term);

    // The listing: N from row 13 (clock 0) finds clock +4; the marker's row carries an M.
    term.function_key(5);
    ASSERT_TRUE(term.wait_for_row(0, "CLOCK      TIME      DATA")) << term.text();
    term.type("N");
    ASSERT_TRUE(term.wait_for_row(13, ">  +4     +0.200     0801   0000 1000 0000 0001")) << term.text();
    EXPECT_EQ(term.row(9), "M  +0     +0.000     07ff   0000 0111 1111 1111");
    term.function_key(1);
    ASSERT_TRUE(term.wait_for_text("STATE LISTING KEYS")) << term.text();
    term.type("x");
    ASSERT_TRUE(term.wait_for_row(13, ">  +4     +0.200     0801   0000 1000 0000 0001")) << term.text();
    term.type("B"); // back to clock 0, the marker's row: the find's mark wins there
    ASSERT_TRUE(term.wait_for_row(13, ">  +0     +0.000     07ff   0000 0111 1111 1111")) << term.text();
    term.key(VTERM_KEY_ESCAPE);
    expect_menu(term);

    // A new capture takes the marker with it. Its "ACQUISITION COMPLETE" line stands only until
    // the menu is drawn again, and keys typed meanwhile are taken by the wait for Esc, so the
    // output says when the capture is done.
    const std::size_t written = term.raw_output().size();
    term.function_key(4);
    ASSERT_TRUE(term.wait_until([&] { return term.raw_output().find("ACQUISITION COMPLETE", written) != std::string::npos; }))
        << term.text();
    expect_menu(term);
    term.function_key(5);
    ASSERT_TRUE(term.wait_for_row(0, "CLOCK      TIME      DATA")) << term.text();
    EXPECT_FALSE(any_row_starts_with(term, 'M')) << term.text();
    term.key(VTERM_KEY_ESCAPE);
    expect_menu(term);

    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
}

} // namespace
