// The repeat (F8) of the built analyzer under a pty, with libvterm as a terminal without
// graphics (the title and readouts arrive as text): runs counted in the title, the view's keys
// working while it repeats and its place kept from run to run, Space, a hold on a change, and
// what Esc leaves as the state's capture, saved with F7 and read back.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "analyzer/capture/capture_format.h"
#include "tests/e2e/vterm_harness.h"
#include "tests/support/fixtures.h"

namespace {

using jex::e2e::LaunchOptions;
using jex::e2e::TerminalSession;

const std::string kIndent(24, ' ');
const std::string kTitle = "JEX LOGIC ANALYZER - TIMING";

class RepeatE2eTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.write_file("JEXLOGIC.CFG", "390\n1\n40\n16\n"); }
    LaunchOptions options() const {
        LaunchOptions o;
        o.program = JEX_ANALYZER_PATH;
        o.directory = scratch.path().string();
        return o;
    }
    static void expect_menu(TerminalSession& term) {
        ASSERT_TRUE(term.wait_until([&term] { return term.row(16) == kIndent + "F10 - exit" && term.row(20).empty(); })) << term.text();
    }
    // The row, without its leading blanks, matches the regular expression.
    static void expect_row(TerminalSession& term, int row, const std::string& pattern) {
        const std::regex re(pattern);
        auto shown = [&] {
            const std::string r = term.row(row);
            const std::size_t start = r.find_first_not_of(' ');
            return start != std::string::npos && std::regex_match(r.substr(start), re);
        };
        ASSERT_TRUE(term.wait_until(shown)) << "row " << row << " should match '" << pattern << "'\n" << term.text();
    }
    static std::string trimmed_row(const TerminalSession& term, int row) {
        const std::string r = term.row(row);
        return r.substr(std::min(r.size(), r.find_first_not_of(' ')));
    }
    // F8, the channels to watch and Enter: the view opens repeating.
    static void start_repeat(TerminalSession& term, const std::string& channels) {
        term.function_key(8);
        ASSERT_TRUE(term.wait_for_text("CHANNELS:")) << term.text();
        term.type(channels);
        term.key(VTERM_KEY_ENTER);
    }
    // F7, F1 and a name, back at the menu; the file read back.
    jex::capture::CaptureImage save_capture(TerminalSession& term) {
        term.function_key(7);
        EXPECT_TRUE(term.wait_for_text("SAVE DATA FILE")) << term.text();
        term.function_key(1);
        EXPECT_TRUE(term.wait_for_text("enter file name")) << term.text();
        term.type("last.cap");
        term.key(VTERM_KEY_ENTER);
        expect_menu(term);
        std::ifstream in(scratch.path() / "last.cap", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        jex::capture::CaptureImage image{};
        EXPECT_EQ(bytes.size(), jex::capture::kFileSize);
        jex::capture::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image);
        return image;
    }
    jex::testing::ScratchDir scratch;
};

// Watching every channel, each capture differs from the one before (the board's signals run
// on between runs): the repeat holds on run 2 with the cursor on the first difference, Space
// gives run 3, and zoom and marker stay. Esc keeps run 3, the capture on the screen.
TEST_F(RepeatE2eTest, CountsItsRunsHoldsOnAChangeAndEscKeepsTheCaptureShown) {
    TerminalSession term(options());
    expect_menu(term);
    start_repeat(term, "0-15");
    expect_row(term, 0, kTitle + "  RUN 2  DIFFERS AT [+-][0-9]+");
    term.type("+");
    expect_row(term, 0, kTitle + "  4 PIXELS/SAMPLE  RUN 2  DIFFERS AT [+-][0-9]+");
    term.type("M");
    expect_row(term, 1, "cursor - marker  \\+0 clocks.*");
    term.type(" ");
    expect_row(term, 0, kTitle + "  4 PIXELS/SAMPLE  RUN 3  DIFFERS AT [+-][0-9]+");
    expect_row(term, 1, "cursor - marker .*"); // the marker stays with the repeat's captures

    // The readout names the cursor's clock and its sample: the saved capture holds that sample.
    term.pump_for(std::chrono::milliseconds(200)); // held: the frame is whole once it has all come
    std::smatch m;
    const std::string readout = trimmed_row(term, 2);
    ASSERT_TRUE(std::regex_match(readout, m, std::regex("([+-][0-9]+) +[+-][0-9.]+ +([0-9a-f]{4}) .*"))) << readout;
    const int index = 4094 + std::stoi(m[1].str());
    const auto value = static_cast<std::uint16_t>(std::stoul(m[2].str(), nullptr, 16));
    term.key(VTERM_KEY_ESCAPE);
    expect_menu(term);
    const jex::capture::CaptureImage image = save_capture(term);
    EXPECT_EQ(image.samples[static_cast<std::size_t>(index)], value) << "index " << index;
    EXPECT_EQ(image.last_valid, 8190);
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

// Without a channel watched the runs go on; keys act meanwhile and the cursor and zoom stay
// from run to run; Space holds with the run count in the title.
TEST_F(RepeatE2eTest, KeysWorkWhileItRepeatsAndTheViewsPlaceStays) {
    TerminalSession term(options());
    expect_menu(term);
    start_repeat(term, "");
    expect_row(term, 0, kTitle + "  RUN [0-9]+");
    term.key(VTERM_KEY_RIGHT);
    term.key(VTERM_KEY_RIGHT);
    term.type("+");
    expect_row(term, 0, kTitle + "  4 PIXELS/SAMPLE  RUN [0-9]+");
    expect_row(term, 2, "\\+2 .*");
    term.type(" ");
    expect_row(term, 0, kTitle + "  4 PIXELS/SAMPLE  RUN [0-9]+  HELD");
    const std::string held = trimmed_row(term, 0);
    EXPECT_GE(std::stoi(held.substr(held.find("RUN ") + 4)), 3) << held;
    expect_row(term, 2, "\\+2 .*");
    term.function_key(1);
    ASSERT_TRUE(term.wait_for_text("Space         repeat: hold / go on again; Esc ends it")) << term.text();
    term.type("x");
    expect_row(term, 0, kTitle + "  4 PIXELS/SAMPLE  RUN [0-9]+  HELD");
    term.key(VTERM_KEY_ESCAPE);
    expect_menu(term);
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

// A trigger the simulated board never gives (SPI's CS# high with its clock high): the title
// says so, keys act, and Esc drops the acquisition it cuts short: the capture of before (the
// start-up ramp) stays, where F4's Esc would have read back what was recorded.
TEST_F(RepeatE2eTest, EscDuringTheWaitForATriggerKeepsTheCaptureOfBefore) {
    TerminalSession term(options());
    expect_menu(term);
    term.function_key(1);
    ASSERT_TRUE(term.wait_for_text("TRIGGER SELECTION")) << term.text();
    term.type("1X1XXXXX");
    term.key(VTERM_KEY_ENTER);
    expect_menu(term);
    start_repeat(term, "");
    expect_row(term, 0, kTitle + "  WAITING FOR TRIGGER");
    term.key(VTERM_KEY_RIGHT);
    expect_row(term, 2, "\\+1 .*");
    term.key(VTERM_KEY_ESCAPE);
    expect_menu(term);
    const jex::capture::CaptureImage image = save_capture(term);
    EXPECT_EQ(image.first_valid, 1);
    EXPECT_EQ(image.last_valid, 8191);
    for (std::size_t i = 0; i < 8192; i += 97) ASSERT_EQ(image.samples[i], i / 2) << i;
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

} // namespace
