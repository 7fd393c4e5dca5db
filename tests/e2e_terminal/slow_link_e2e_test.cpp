// The analyzer over a slow link: the terminal's answers to the start-up queries come late, as
// over SSH across a continent. The start-up waits for them; answers later still are taken when
// they come; keys typed meanwhile are kept.
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/vterm_harness.h"
#include "tests/support/fixtures.h"

namespace {

using namespace std::chrono_literals;
using jex::e2e::LaunchOptions;
using jex::e2e::occurrences;
using jex::e2e::TerminalSession;

const std::string kMenuLastRow = std::string(24, ' ') + "F10 - exit";
// A sixel terminal's answers (libvterm's DA1 answer is swapped for them): the sixel area now
// and its limit, then DA1 with 4.
const std::string kSixelAnswers = "\033[?2;0;800;500S\033[?2;0;1000;1000S\033[?62;4;22c";
const std::string kWholeSixelFrame = "\0337\033[H\033P";

class SlowLink : public ::testing::Test {
protected:
    LaunchOptions options(std::chrono::milliseconds delay) const {
        LaunchOptions o;
        o.program = JEX_ANALYZER_PATH;
        o.directory = scratch.path().string();
        o.da1_reply = kSixelAnswers;
        o.reply_delay = delay;
        o.capture_raw = true;
        return o;
    }
    jex::testing::ScratchDir scratch;
};

TEST_F(SlowLink, AnswersAFewTenthsLateGiveSixelAndKeysTypedMeanwhileCount) {
    TerminalSession term(options(600ms));
    // Typed while the answers are on their way: it answers the configuration notice.
    term.type(" ");
    ASSERT_TRUE(term.wait_for_row(16, kMenuLastRow)) << term.text();
    EXPECT_EQ(term.text().find("PRESS ANY KEY"), std::string::npos);
    term.function_key(6);
    ASSERT_TRUE(term.wait_until([&] { return occurrences(term.raw_output(), kWholeSixelFrame) == 1; })) << term.text();
    term.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.wait_for_row(16, kMenuLastRow)) << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
}

// Later than the start-up waits: the program starts without them and takes them when they come.
TEST_F(SlowLink, AnswersLaterThanTheWaitAreTakenWhenTheyCome) {
    TerminalSession term(options(3500ms));
    ASSERT_TRUE(term.wait_for_text("PRESS ANY KEY")) << term.text();
    EXPECT_TRUE(term.replies_pending());
    term.type(" ");
    ASSERT_TRUE(term.wait_for_row(16, kMenuLastRow)) << term.text();
    ASSERT_TRUE(term.wait_until([&] { return !term.replies_pending(); }));
    // The answers reach the program before the key does.
    term.function_key(6);
    ASSERT_TRUE(term.wait_until([&] { return occurrences(term.raw_output(), kWholeSixelFrame) == 1; })) << term.text();
    EXPECT_EQ(term.text().find("terminal is"), std::string::npos);
    term.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.wait_for_row(16, kMenuLastRow)) << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

} // namespace
