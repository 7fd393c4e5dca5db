// jexcap decode against sigrok-cli on our own session export of the same capture: scripts must
// be able to move between the two.
#include <string>

#include <gtest/gtest.h>

#include "jexcap_test_support.h"
#include "platform/decode/decode.h"

namespace jexcap::testing {
namespace {

// The board's inputs at 40 MHz / 8 (5 MHz) from index 2000, and at the external clock.
CaptureImage capture_with_clock(std::int16_t code) {
    // board_capture fills the samples at 800 ns apart, so the loop below rewrites all 8192 of
    // them; only the settings and the valid range 2000..8190 survive from it.
    CaptureImage image = board_capture(2000, 8190);
    image.clock_code = code;
    // 200 ns is right for code 5 alone (40 MHz / 8); another divided clock passed in here would
    // need a period of its own.
    const std::uint64_t period_ns = code == 1 ? 1000 : 200;
    for (std::size_t i = 0; i < 8192; ++i) image.samples[i] = jex::simboard::signal_inputs(i * period_ns, 16);
    return image;
}

class DecodeCli : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test here finds its
        // captures missing.
        if (!jex::decode::decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
        save_image("fast.cap", capture_with_clock(5));
        save_image("external.cap", capture_with_clock(1));
    }
    // Members are constructed before SetUp runs and gtest builds a new fixture for each test, so
    // the directory exists before the captures are saved and is not shared between tests.
    jex::testing::ScratchDir dir;
};

TEST_F(DecodeCli, PrintsWhatSigrokCliPrintsForTheSessionExport) {
    if (!have_sigrok_cli()) GTEST_SKIP() << "sigrok-cli is not installed";
    struct Case {
        const char* capture;
        const char* args;
    };
    // Each args string goes unchanged to both programs, so it has to be valid sigrok-cli syntax.
    // The external capture is paired with I2C only, because the UART decoder refuses a capture
    // without a sample rate.
    const Case cases[] = {
        {"fast", "-P uart:rx=D4:baudrate=115200"},
        {"fast", "-P uart:rx=D4:baudrate=115200:format=ascii -A uart=rx-data"},
        {"fast", "-P spi:clk=D5:mosi=D6:cs=D7 -A spi=mosi-data"},
        {"fast", "-P i2c:scl=D8:sda=D9,eeprom24xx"},
        {"fast", "-P i2c:scl=D8:sda=D9 -P eeprom24xx -A eeprom24xx=warnings,i2c=addr-data"},
        {"external", "-P i2c:scl=D8:sda=D9 -A i2c=addr-data"},
    };
    for (const Case& c : cases) {
        const std::string capture = std::string(c.capture) + ".cap", session = std::string(c.capture) + ".sr";
        // The session is written again for each case, and a failed export ends the test, since
        // sigrok-cli would otherwise read an old file or none.
        ASSERT_EQ(run_jexcap("export " + capture + " -o " + session).status, 0);
        const RunResult ours = run_jexcap("decode " + capture + " " + c.args);
        const RunResult theirs = run_program("sigrok-cli", "-i " + session + " " + c.args);
        EXPECT_EQ(ours.status, 0) << c.args << ": " << ours.err;
        EXPECT_EQ(theirs.status, 0) << c.args << ": " << theirs.err;
        // Two empty outputs would compare equal below, so a stack that decodes nothing must fail
        // here.
        EXPECT_FALSE(ours.out.empty()) << c.args;
        EXPECT_EQ(ours.out, theirs.out) << c.capture << " " << c.args;
    }
}

TEST_F(DecodeCli, SamplesPrefixTheClockNumberAndTime) {
    const RunResult fast = run_jexcap("decode fast.cap --samples -P uart:rx=D4:format=ascii -A uart=rx-data");
    ASSERT_EQ(fast.status, 0) << fast.err;
    // Index 2000 is clock -2094, 400 us into the board's line.
    const std::string first = fast.out.substr(0, fast.out.find('\n'));
    int clock = 0;
    double time = 0;
    char text[32] = {};
    ASSERT_EQ(std::sscanf(first.c_str(), "%d %lf uart-1: %31s", &clock, &time, text), 3) << first;
    // Clock 0 is index 4094 and a clock lasts 0.2 us, so clock -2000 should read -400 us. The
    // tolerance is half a unit in the third decimal.
    EXPECT_NEAR(time, clock * 0.2, 0.0005);
    EXPECT_GT(clock, -2094);
    // The capture begins partway through the board's line, so the decoded text may come from
    // anywhere in it, not just its start.
    EXPECT_NE(std::string(jex::simboard::uart_text()).find(text), std::string::npos) << text;
    // An external clock has no time: the clock number alone.
    const RunResult external = run_jexcap("decode external.cap --samples -P i2c:scl=D8:sda=D9 -A i2c=address-write");
    ASSERT_EQ(external.status, 0) << external.err;
    char word[16] = {};
    // The literal "i2c-1:" must follow the clock number directly. A time printed between them
    // would stop the match after one conversion instead of two.
    EXPECT_EQ(std::sscanf(external.out.c_str(), "%d i2c-1: %15s", &clock, word), 2) << external.out.substr(0, 40);
    EXPECT_STREQ(word, "Write");
}

TEST_F(DecodeCli, BadStackOrFileExitsWithAMessage) {
    struct Case {
        const char* args;
        int status;
        const char* message;
    };
    // Status 1 is for a stack or capture that cannot be used, and its message names the file.
    // Status 2 is for an incomplete command line and ends with the hint to try --help.
    const Case cases[] = {
        {"decode fast.cap -P nosuch", 1, "jexcap: fast.cap: unknown decoder 'nosuch'\n"},
        {"decode fast.cap -P uart:rx=D4 -A uart=nosuch", 1, "jexcap: fast.cap: uart has no annotation 'nosuch'\n"},
        {"decode external.cap -P uart:rx=D4", 1, "jexcap: external.cap: uart needs a sample rate: the clock is external\n"},
        {"decode fast.cap --channels 8 -P i2c:scl=D8:sda=D9", 1, "jexcap: fast.cap: D8 is not fitted (8 channels)\n"},
        {"decode missing.cap -P uart:rx=D4", 1, "jexcap: missing.cap: cannot open\n"},
        {"decode fast.cap", 2, "jexcap: decode needs -P STACK\nTry 'jexcap --help'.\n"},
        {"decode -P uart:rx=D4", 2, "jexcap: decode takes one capture file\nTry 'jexcap --help'.\n"},
    };
    for (const Case& c : cases) {
        const RunResult run = run_jexcap(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.err, c.message) << c.args;
        // Nothing may reach standard output on failure, or a script reading it could take part of
        // a result for a whole one.
        EXPECT_EQ(run.out, "") << c.args;
    }
}

TEST_F(DecodeCli, EmptyValidRangeDecodesToNothing) {
    CaptureImage image = capture_with_clock(5);
    // A first index above the last is how a capture says that it holds no valid samples. Decode
    // accepts this with status 0, whereas export without --all exits with 1.
    image.first_valid = 5000;
    image.last_valid = 4000;
    save_image("empty.cap", image);
    const RunResult run = run_jexcap("decode empty.cap -P uart:rx=D4");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

} // namespace
} // namespace jexcap::testing
