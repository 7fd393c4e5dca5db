// A capture of the simulated board's UART channel, exported and decoded by sigrok-cli.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "jexcap_test_support.h"
#include "platform/simboard/simboard.h"

namespace jexcap::testing {
namespace {

// Decoded characters in order, from lines such as "uart-1: j".
std::string decoded_text(const std::string& output) {
    std::string text;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos && line.size() == colon + 3) text += line[colon + 2];
        at = end + 1;
    }
    return text;
}

class SigrokDecode : public ::testing::Test {
protected:
    jex::testing::ScratchDir dir;
};

TEST_F(SigrokDecode, UartChannelDecodesToTheBoardsText) {
    if (!have_sigrok_cli()) GTEST_SKIP() << "sigrok-cli is not installed (apt-get install sigrok-cli)";
    // 40 MHz / 32: 0.8 us a sample, 6.5 ms, about 75 characters at 115200 baud.
    const CaptureImage image = board_capture(0, 8191);
    save_image("uart.cap", image);
    const std::string line = jex::simboard::uart_text();
    // The VCD through sigrok's VCD reader, the session file as a sigrok session.
    for (const std::string input : {"-I vcd -i uart.vcd", "-i uart.sr"}) {
        SCOPED_TRACE(input);
        const std::string file = input.substr(input.rfind(' ') + 1);
        ASSERT_EQ(run_jexcap("export uart.cap -o " + file).status, 0);
        const std::string command = "sigrok-cli " + input +
                                    " -P uart:rx=D4:baudrate=115200:format=ascii -A uart=rx-data >decoded.txt 2>decoded.err";
        ASSERT_EQ(std::system(command.c_str()), 0) << slurp("decoded.err");
        const std::string text = decoded_text(slurp("decoded.txt"));
        // Some 60 characters of the repeating line fit in the capture; every one must come through.
        EXPECT_GE(text.size(), 50u) << text;
        EXPECT_NE((line + line).find(text), std::string::npos) << "decoded: " << text;
    }
}

} // namespace
} // namespace jexcap::testing
