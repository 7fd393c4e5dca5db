// The timing view as an instrument on the built analyzer under a pty, libvterm as a terminal
// without graphics: channel names, the channel line, decoder rows and the keys that jump, as a
// user at such a terminal sees them.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/vterm_harness.h"
#include "tests/support/fixtures.h"

namespace {

using jex::e2e::LaunchOptions;
using jex::e2e::TerminalSession;

const std::string kMenuTitle = std::string(24, ' ') + "JEX LOGIC ANALYZER Rev 1.0";

class InstrumentE2eTest : public ::testing::Test {
protected:
    // Runs before the test body launches the program, so both files already lie in its working
    // directory at start-up.
    void SetUp() override {
        scratch.write_file("JEXLOGIC.CFG", "390\n1\n40\n16\n");
        // Channel n stands on screen row 5 + n, so RX (4) is looked for on row 9 and SCLK (5) on
        // row 10.
        scratch.write_file("JEXLOGIC.NAM", "4 RX\n5 SCLK\n");
    }
    LaunchOptions options() const {
        LaunchOptions o;
        o.program = JEX_ANALYZER_PATH;
        o.directory = scratch.path().string();
        o.capture_raw = true;
        return o;
    }
    // A blank row gives npos and is false before compare could throw on it; a row shorter than the
    // text compares unequal.
    static bool starts_trimmed(const std::string& row, const std::string& text) {
        const std::size_t start = row.find_first_not_of(' ');
        return start != std::string::npos && row.compare(start, text.size(), text) == 0;
    }
    // A failed ASSERT here leaves only this helper: the test body goes on with its next step.
    static void expect_row_start(TerminalSession& term, int row, const std::string& text) {
        ASSERT_TRUE(term.wait_until([&] { return starts_trimmed(term.row(row), text); }))
            << "row " << row << " should start with '" << text << "'\n" << term.text();
    }
    // A fixture member, so it outlives the session, which is local to the test body.
    jex::testing::ScratchDir scratch;
};

TEST_F(InstrumentE2eTest, NamesChannelLineDecoderRowsAndJumpsInTheBrailleFallback) {
    TerminalSession term(options());
    ASSERT_TRUE(term.started());
    ASSERT_TRUE(term.wait_until([&] { return term.row(1) == kMenuTitle; })) << term.text();
    // 5 MHz, a capture of the simulated board.
    term.function_key(3);
    ASSERT_TRUE(term.wait_for_text("CLOCK SELECTION")) << term.text();
    term.function_key(3);
    ASSERT_TRUE(term.wait_until([&] { return term.row(1) == kMenuTitle; })) << term.text();
    // Taken before F4, so the search below sees only output written after the key.
    const std::size_t written = term.raw_output().size();
    term.function_key(4);
    ASSERT_TRUE(term.wait_until([&] { return term.raw_output().find("ACQUISITION COMPLETE", written) != std::string::npos; }));
    ASSERT_TRUE(term.wait_until([&] { return term.row(1) == kMenuTitle && term.row(20).empty(); })) << term.text();

    term.function_key(6);
    expect_row_start(term, 0, "JEX LOGIC ANALYZER - TIMING");
    expect_row_start(term, 9, "RX");
    expect_row_start(term, 10, "SCLK");
    // The view opens on channel 0; four Downs reach channel 4, whose measurements then carry its
    // name instead of D4.
    for (int i = 0; i < 4; ++i) term.key(VTERM_KEY_DOWN);
    expect_row_start(term, 3, "RX  high ");

    term.type("d");
    ASSERT_TRUE(term.wait_for_text("PROTOCOL DECODING")) << term.text();
    // Either outcome ends the wait, so a build without the decoder library skips at once instead
    // of timing out.
    ASSERT_TRUE(term.wait_until([&] { return term.row(24).rfind("DECODE:", 0) == 0 || term.text().find("not built in") != std::string::npos; }));
    if (term.text().find("not built in") != std::string::npos) GTEST_SKIP() << "built without libsigrokdecode";
    term.type("uart:rx=D4:baudrate=115200:format=ascii");
    term.key(VTERM_KEY_ENTER);
    // The decoder's row goes in right under its channel (RX on 9, uart on 10) and pushes SCLK from
    // 10 to 11.
    expect_row_start(term, 10, "uart");
    expect_row_start(term, 11, "SCLK");
    const std::string before = term.row(2);
    term.type(">");
    ASSERT_TRUE(term.wait_until([&] { return term.row(2) != before; })) << term.text();
    // End, then T: the window back at the trigger as keypad 5 takes it, the cursor with it.
    auto cursor_clock = [&] {
        const std::string r = term.row(2);
        const std::size_t at = r.find_first_not_of(' ');
        // A blank row gives a value that fails both range checks below, so the waits go on.
        return at == std::string::npos ? -99999 : std::atoi(r.c_str() + at);
    };
    term.key(VTERM_KEY_END);
    // Far beyond 310, so the next check can pass only if T really moved the cursor back.
    ASSERT_TRUE(term.wait_until([&] { return cursor_clock() > 3000; })) << term.text();
    term.type("T");
    ASSERT_TRUE(term.wait_until([&] { return cursor_clock() >= 0 && cursor_clock() < 310; })) << term.text();
    term.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.wait_until([&] { return term.row(1) == kMenuTitle; })) << term.text();

    term.function_key(5);
    ASSERT_TRUE(term.wait_for_row(0, "CLOCK      TIME      DATA   4=RX 5=SCLK")) << term.text();
    term.type(">"); // the decode is the listing's too
    // A marked row with data alone is 47 characters, as in ">  +4     +0.200     0801   0000 1000
    // 0000 0001"; more than 48 means that text follows the data.
    ASSERT_TRUE(term.wait_until([&] {
        for (int r = 1; r < 25; ++r)
            if (term.row(r).rfind(">", 0) == 0 && term.row(r).size() > 48) return true;
        return false;
    })) << term.text();
    term.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.wait_until([&] { return term.row(1) == kMenuTitle; })) << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

} // namespace
