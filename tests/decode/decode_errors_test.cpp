// Every bad stack, filter or setting comes back as a one-line reason; none reaches Python as
// anything but a decoder id and option values, and none ends the program.
#include <cctype>
#include <array>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/decode/decode.h"

namespace jex::decode {
namespace {

// Feeds decode() stacks, filters and settings and checks the error text and annotations it
// returns. Refusals with a known wording are BadInput rows run through one parameterized test; the
// DecodeLimits tests build inputs that a row cannot hold, such as very long stacks, empty sample
// ranges and two decodes in sequence. Each test skips itself when decoding is not built in. Most
// share samples with all 16 bits set, so every line idles high and an error has to come from the
// arguments rather than from the signal.
std::array<std::uint16_t, 8192> idle_lines() {
    std::array<std::uint16_t, 8192> samples;
    samples.fill(0xFFFF);
    return samples;
}

// One row of the table below. The reason is searched for as a substring, so a row can leave out
// wording such as the name in front of "given twice".
struct BadInput {
    const char* stack;
    const char* filter;
    int channel_count;
    double samplerate_hz;
    const char* reason; // a part of the message
};

// Shown by the test runner beside the case's name.
void PrintTo(const BadInput& bad, std::ostream* out) { *out << '"' << bad.stack << '"'; }

class DecodeErrorTest : public ::testing::TestWithParam<BadInput> {};

// "07_uart_has_no_option_foo": the case's number and the reason it must give, as a test name.
std::string case_name(std::size_t index, const char* reason) {
    // The number keeps names unique, which the test framework requires: several rows share the
    // reason "bad decoder name". It also means that inserting a row renumbers those after it.
    std::string name = (index < 10 ? "0" : "") + std::to_string(index) + "_";
    // The limit of 48 counts the number prefix too. That prefix also makes name.back() valid from
    // the first character on.
    for (const char* c = reason; *c && name.size() < 48; ++c) {
        // The cast matters because isalnum is undefined for a negative char.
        const bool word = std::isalnum(static_cast<unsigned char>(*c)) != 0;
        // A run of other characters becomes one underscore, and none follows the prefix's own:
        // "'D16' is no channel" in row 3 gives "03_D16_is_no_channel".
        if (word) name += *c;
        else if (name.back() != '_') name += '_';
    }
    while (name.back() == '_') name.pop_back();
    return name;
}

TEST_P(DecodeErrorTest, IsRefusedWithItsReason) {
    if (!decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    const BadInput bad = GetParam();
    static const auto samples = idle_lines();
    // The range covers the whole buffer, both ends included, so no row is refused or left empty
    // because of it.
    const DecodeResult result = decode(bad.stack, bad.filter, samples, 0, 8191, bad.channel_count, bad.samplerate_hz);
    EXPECT_NE(result.error.find(bad.reason), std::string::npos) << "stack " << bad.stack << ": " << result.error;
    EXPECT_TRUE(result.annotations.empty());
    EXPECT_LE(result.error.size(), 60u) << "fits the listing's message line";
}

// Some rows sit just past a limit: D16 with channels D0 to D15, D10 on 8 channels, nine names
// where 8 are allowed, and a 20-digit baud rate too large for 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DecodeErrorTest,
    ::testing::Values(
        BadInput{"nosuch", "", 16, 5e6, "unknown decoder 'nosuch'"},
        BadInput{"", "", 16, 5e6, "missing decoder name"},
        BadInput{"uart:rx=D4,,spi", "", 16, 5e6, "missing decoder name"},
        BadInput{"uart:rx=D16", "", 16, 5e6, "'D16' is no channel"},
        BadInput{"uart:rx=4", "", 16, 5e6, "'4' is no channel"},
        BadInput{"uart:rx=D10", "", 8, 5e6, "D10 is not fitted (8 channels)"},
        BadInput{"spi:mosi=D6", "", 16, 5e6, "spi needs channel clk"},
        BadInput{"uart:rx=D4:foo=1", "", 16, 5e6, "uart has no option 'foo'"},
        BadInput{"uart:rx=D4:baudrate=fast", "", 16, 5e6, "'baudrate' takes a number"},
        BadInput{"uart:rx=D4:baudrate=99999999999999999999", "", 16, 5e6, "'baudrate' takes a number"},
        BadInput{"uart:rx=D4:parity=maybe", "", 16, 5e6, "'maybe' is not a choice for 'parity'"},
        BadInput{"uart:rx=D4:rx=D5", "", 16, 5e6, "given twice"},
        BadInput{"uart:rx", "", 16, 5e6, "needs key=value"},
        BadInput{"uart:rx=D4", "", 16, 0, "uart needs a sample rate: the clock is external"},
        BadInput{"uart:rx=D4:baudrate=0", "", 16, 5e6, "uart: float division by zero"}, // raised in the decoder
        BadInput{"uart:rx=D4", "uart=nosuch", 16, 5e6, "uart has no annotation 'nosuch'"},
        BadInput{"uart:rx=D4", "spi", 16, 5e6, "-A names 'spi', which is not in the stack"},
        BadInput{"uart:rx=D4", "uart=rx data", 16, 5e6, "bad annotation name"},
        // Python modules that are not decoders, and text that would mean something to Python.
        BadInput{"os", "", 16, 5e6, "unknown decoder 'os'"},
        BadInput{"antigravity", "", 16, 5e6, "unknown decoder 'antigravity'"},
        BadInput{"common", "", 16, 5e6, "unknown decoder 'common'"},
        BadInput{"__import__('os').system('false')", "", 16, 5e6, "bad decoder name"},
        BadInput{"../uart", "", 16, 5e6, "bad decoder name"},
        BadInput{"uart.pd", "", 16, 5e6, "bad decoder name"},
        BadInput{"uart:rx=D4:format=ascii')", "", 16, 5e6, "is not a choice for 'format'"},
        BadInput{"uart:rx=D4:format=a b", "", 16, 5e6, "bad value for 'format'"},
        BadInput{"uart:rx=D4:format=\xc3\xa9", "", 16, 5e6, "bad value for 'format'"},
        BadInput{"uart:rx=D4:a\x01=1", "", 16, 5e6, "bad option name 'a?'"},
        BadInput{"a,b,c,d,e,f,g,h,i", "", 16, 5e6, "more than 8 decoders"}),
    [](const ::testing::TestParamInfo<BadInput>& c) { return case_name(c.index, c.param.reason); });

TEST(DecodeLimits, AnyLengthOfStackIsRefusedCleanly) {
    if (!decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    static const auto samples = idle_lines();
    // The fixed text adds 18 characters, so the stacks are 1018, 1043 and 100018 long. Only the
    // presence of an error is checked, not its wording.
    for (std::size_t length : {1000u, 1025u, 100000u}) {
        const std::string stack = "uart:rx=D4:parity=" + std::string(length, 'x');
        const DecodeResult result = decode(stack, "", samples, 0, 8191, 16, 5e6);
        EXPECT_FALSE(result.error.empty()) << length;
    }
}

TEST(DecodeLimits, EmptyValidRangeDecodesToNothing) {
    if (!decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    static const auto samples = idle_lines();
    // In turn: last just before first, fully reversed, wholly below index 0, and wholly past the
    // final index 8191.
    for (auto [first, last] : {std::pair{100, 99}, std::pair{8191, 0}, std::pair{-5, -1}, std::pair{9000, 9100}}) {
        const DecodeResult result = decode("uart:rx=D4", "", samples, first, last, 16, 5e6);
        EXPECT_EQ(result.error, "");
        EXPECT_TRUE(result.annotations.empty());
    }
    // The stack is still checked.
    EXPECT_NE(decode("nosuch", "", samples, 100, 99, 16, 5e6).error, "");
}

// The order is the point: the first decode fails inside the decoder, and the second must then
// succeed in the same process.
TEST(DecodeLimits, AFailedDecodeLeavesTheLibraryWorking) {
    if (!decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    std::array<std::uint16_t, 8192> samples;
    // Samples 0-99 are 0, 100-199 are 1, and so on, giving the timing decoder edges to annotate;
    // idle lines have none.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(i / 100 % 2); // D0 toggles
    EXPECT_NE(decode("uart:rx=D0:baudrate=0", "", samples, 0, 8191, 16, 1e6).error, "");
    const DecodeResult after = decode("timing:data=D0", "", samples, 0, 8191, 16, 1e6);
    EXPECT_EQ(after.error, "");
    EXPECT_FALSE(after.annotations.empty());
}

} // namespace
} // namespace jex::decode
