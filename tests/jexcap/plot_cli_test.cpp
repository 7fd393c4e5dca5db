// "jexcap plot" as a user runs it: pictures written whole, bad ranges and lists refused.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "jexcap_test_support.h"
#include "platform/decode/decode.h"

namespace jexcap::testing {
namespace {

namespace fs = std::filesystem;

// Drives the plot command on a saved capture and judges it by exit status, message text and the
// files left behind. The fixture writes board.cap first, and the tests name their files relative
// to the scratch directory. Successful runs are checked by searching the picture's bytes, refused
// ones through tables of arguments and expected messages. The statuses keep two kinds of failure
// apart: 2 for a command line that is wrong, 1 for input or output that fails.
class JexcapPlot : public ::testing::Test {
protected:
    // The board's inputs; valid clocks -4093 to +4096 (indices 1 to 8190).
    void SetUp() override { save_image("board.cap", board_capture(1, 8190)); }
    // As a member it is constructed before SetUp runs, so board.cap already lands in it. A later
    // test counts the entries of "." and relies on this being the current directory.
    jex::testing::ScratchDir dir;
};

TEST_F(JexcapPlot, WritesSvgAndPngByExtensionOrFormat) {
    RunResult svg = run_jexcap("plot board.cap -o board.svg --from -100 --to 400 --channels 4,0-3 --title UART");
    ASSERT_EQ(svg.status, 0) << svg.err;
    EXPECT_EQ(slurp("board.svg").rfind("<?xml", 0), 0u);
    EXPECT_NE(slurp("board.svg").find(">UART</text>"), std::string::npos);
    RunResult png = run_jexcap("plot board.cap -o board.png --width 640");
    ASSERT_EQ(png.status, 0) << png.err;
    // The PNG signature starts with a byte that is not ASCII, so the letters are at offsets 1 to
    // 3.
    EXPECT_EQ(slurp("board.png").substr(1, 3), "PNG");
    // Standard output has no extension to choose by, hence --format; without it the same target is
    // refused in the table of bad usage.
    RunResult out = run_jexcap("plot board.cap -o - --format png");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out.substr(1, 3), "PNG");
    EXPECT_TRUE(out.err.empty());
}

// Bad usage: exit status 2, a message naming the problem, no picture and no temporary file.
TEST_F(JexcapPlot, BadRangesChannelsAndWidthsAreRefusedWithTwo) {
    struct Case {
        const char* args;
        const char* message;
    };
    // A shell parses these strings: '' becomes an empty argument and printf makes the tab and the
    // byte 0xFF, which no UTF-8 text contains. Clock numbers are index minus 4094, so 8190 gives
    // +4096 and +4097 is the first one outside. A number too large for 64 bits gets the same
    // message as a malformed one.
    const Case cases[] = {
        {"plot board.cap -o p.svg --from -5000", "--from -5000 is outside the capture: the valid range is clock -4093 to +4096"},
        {"plot board.cap -o p.svg --to 4097", "--to +4097 is outside the capture"},
        {"plot board.cap -o p.svg --from 10 --to 5", "--from is after --to"},
        {"plot board.cap -o p.svg --from 1e3", "--from takes a clock number"},
        {"plot board.cap -o p.svg --from 99999999999999999999", "--from takes a clock number"},
        {"plot board.cap -o p.svg --channels ''", "--channels: an empty item"},
        {"plot board.cap -o p.svg --channels 0-7,", "--channels: an empty item"},
        {"plot board.cap -o p.svg --channels 7-3", "'7-3' is not a channel"},
        {"plot board.cap -o p.svg --channels 16", "'16' is not a channel"},
        {"plot board.cap -o p.svg --channels 1,0-3", "channel 1 is listed twice"},
        {"plot board.cap -o p.svg --width 0", "--width takes a number of pixels from 200 to 10000"},
        {"plot board.cap -o p.svg --width 1000000", "--width takes"},
        {"plot board.cap -o p.svg --title \"$(printf 'a\\tb')\"", "--title takes"},
        {"plot board.cap -o p.svg --title \"$(printf '\\377')\"", "--title takes"},
        {"plot board.cap -o p.gif", "OUT must end in .svg or .png"},
        {"plot board.cap -o - ", "OUT must end in .svg or .png"},
        {"plot board.cap", "plot needs -o"},
        {"plot -o p.svg", "plot takes one capture file"},
        {"plot board.cap -o p.svg --width", "--width needs a value"},
        {"plot board.cap -o p.svg --bogus 1", "unknown option '--bogus'"},
        {"plot board.cap -o p.svg -A uart=rx-data", "-A needs -P STACK"},
    };
    for (const Case& c : cases) {
        RunResult run = run_jexcap(c.args);
        EXPECT_EQ(run.status, 2) << c.args << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.args;
    }
    // Counted after all the cases, so one leftover picture or temporary file from any of them
    // fails the test.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, 1u); // board.cap alone
}

// Bad input: exit status 1, and a picture that was there before stays as it was.
TEST_F(JexcapPlot, BadCapturesAndFailedWritesExitWithOne) {
    spill("short.cap", std::string(600, '\0'));
    // First index 500 lies after last index 100: a well-formed capture file whose valid range
    // holds nothing.
    CaptureImage empty = board_capture(500, 100);
    save_image("empty.cap", empty);
    spill("old.png", "old picture");
    struct Case {
        const char* args;
        const char* message;
    };
    // The first three cases aim at old.png, which must survive them. /dev/full opens but fails
    // each write for lack of space, so it reaches the write error, while the missing directory
    // already fails at creation.
    const Case cases[] = {
        {"plot missing.cap -o old.png", "missing.cap: cannot open"},
        {"plot short.cap -o old.png", "not a capture file"},
        {"plot empty.cap -o old.png", "the valid range is empty"},
        {"plot board.cap -o /dev/full --format svg", "/dev/full: cannot write"},
        {"plot board.cap -o no/such/dir/p.png", "cannot create"},
    };
    for (const Case& c : cases) {
        RunResult run = run_jexcap(c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
    }
    EXPECT_EQ(slurp("old.png"), "old picture");
}

// The UART's bytes as boxes in a row right under D4, above the next channel.
TEST_F(JexcapPlot, DecoderAnnotationsAreBoxesUnderTheirChannel) {
    if (!jex::decode::decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    RunResult run = run_jexcap("plot board.cap -o u.svg --from 0 --to 2000 --channels 4,5 -P uart:rx=D4:baudrate=115200:format=ascii "
                               "-A uart=rx-data");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = slurp("u.svg");
    const std::size_t d4 = svg.find(">D4</text>"), row = svg.find(">uart rx-data</text>"), d5 = svg.find(">D5</text>");
    // Has to stop the test here: substr below throws when its start is npos.
    ASSERT_NE(row, std::string::npos);
    EXPECT_LT(d4, row);
    EXPECT_LT(row, d5);
    // Boxes are drawn between the row's name and the next channel's: some of them hold the text.
    const std::string boxes = svg.substr(row, d5 - row);
    const std::string text = jex::simboard::uart_text();
    int letters = 0;
    // Counts labels of exactly one character: in ">U</text> with its leading quote at `at`, the
    // letter is at + 2 and the '<' at + 3. Longer labels do not count, and a repeated letter
    // counts each time.
    for (std::size_t at = boxes.find("\">", 1); at != std::string::npos; at = boxes.find("\">", at + 1))
        if (boxes[at + 3] == '<' && text.find(boxes[at + 2]) != std::string::npos) ++letters;
    EXPECT_GE(letters, 5) << boxes;

    // A channel unknown to the decoder is reported against the capture with status 1, unlike a bad
    // --channels item, which is a usage error with status 2.
    RunResult bad = run_jexcap("plot board.cap -o u.svg -P uart:rx=D99");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind("jexcap: plot: board.cap: ", 0), 0u) << bad.err;
}

} // namespace
} // namespace jexcap::testing
