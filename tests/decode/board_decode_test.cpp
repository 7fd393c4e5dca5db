// The simulated board's buses decoded from a real acquisition: what comes out of the decoders
// must be what the signal source puts on the wires.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/analyzer_state.h"
#include "board/board_config.h"
#include "board/registers.h"
#include "console/key_codes.h"
#include "platform/decode/decode.h"
#include "platform/simboard/simboard.h"
#include "tests/support/fixtures.h"

namespace jex::decode {
namespace {

using analyzer::state;

constexpr std::int16_t kCode5MHz = 5;   // 40 MHz / 8: 43 samples a UART bit, 2.5 an SPI half clock
constexpr std::int16_t kCode2500kHz = 4; // 40 MHz / 16: twice as long, six I2C writes

// Acquisitions on the simulated board, one per clock code for the whole suite.
class BoardDecodeTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        if (!decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    }

    void acquire_at(std::int16_t code) {
        static std::map<std::int16_t, analyzer::AnalyzerState> captures;
        if (auto found = captures.find(code); found != captures.end()) {
            state = found->second;
            return;
        }
        simboard::SimBoard board(board_config, board_ports);
        ports::install_bus(&board);
        analyzer::set_start_values();
        state.clock_code = code; // as the clock menu leaves it
        set_trigger_duration_source(&state.trigger_clocks);
        analyzer::update_sample_period();
        board_init();
        // Counter bit 3 high while the UART line is low: the first character, some 200 us in.
        console.push_key(key::Esc);
        console.key_waiting_delay = 5'000'000;
        analyzer::acquire(0x00EF, 0x00E7, code);
        ports::install_bus(&bus);
        captures[code] = state;
    }

    static double rate_hz() { return 40e6 / analyzer::clock_divisor(state.clock_code); }

    static DecodeResult decode_capture(const char* stack, const char* filter) {
        return decode(stack, filter, state.samples, state.first_valid, state.last_valid, 16, rate_hz());
    }

    static std::vector<std::string> texts(const char* stack, const char* filter) {
        const DecodeResult result = decode_capture(stack, filter);
        EXPECT_EQ(result.error, "");
        std::vector<std::string> out;
        for (const Annotation& a : result.annotations) out.push_back(a.text);
        return out;
    }
};

// The UART line as the decoder's ascii format writes it: control characters as [0D].
std::string ascii_form(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        char hex[12];
        if (*c >= 0x20 && *c < 0x7F) {
            out += *c;
        } else {
            std::snprintf(hex, sizeof hex, "[%02X]", static_cast<unsigned>(static_cast<unsigned char>(*c)));
            out += hex;
        }
    }
    return out;
}

TEST_F(BoardDecodeTest, UartTextIsTheLineTheBoardSends) {
    acquire_at(kCode5MHz);
    std::string decoded;
    for (const std::string& t : texts("uart:rx=D4:baudrate=115200:format=ascii", "uart=rx-data")) decoded += t;
    const std::string line = ascii_form(simboard::uart_text());
    // 8192 samples at 5 MHz hold about 15 characters; the acquisition keeps those after the
    // first falling edge of the line, so every one of them is whole.
    EXPECT_GE(decoded.size(), 8u) << decoded;
    EXPECT_NE((line + line).find(decoded), std::string::npos) << "decoded: " << decoded << "\nsent: " << line;
}

TEST_F(BoardDecodeTest, SpiCarriesTheCommandAndCountOfEachBurst) {
    acquire_at(kCode5MHz);
    const std::vector<std::string> bytes = texts("spi:clk=D5:mosi=D6:cs=D7", "spi=mosi-data");
    ASSERT_GE(bytes.size(), 20u);
    static const unsigned kCommands[] = {0x9F, 0x03, 0x0B, 0x05, 0x06, 0x02};
    // Burst b sends command b % 6 and the byte b * 37; 37 is odd, so the second byte names b mod 256.
    // A transfer cut by the start of the capture leaves a lone second byte first.
    std::size_t skip = 0;
    auto burst_of = [&](std::size_t pair) {
        const unsigned command = std::stoul(bytes[skip + 2 * pair], nullptr, 16);
        const unsigned count = std::stoul(bytes[skip + 2 * pair + 1], nullptr, 16);
        for (unsigned b = 0; b < 768; ++b)
            if ((b * 37 & 0xFF) == count && kCommands[b % 6] == command) return static_cast<int>(b);
        return -1;
    };
    if (burst_of(0) < 0) skip = 1;
    const int first = burst_of(0);
    ASSERT_GE(first, 0) << bytes[skip] << " " << bytes[skip + 1];
    for (std::size_t pair = 1; skip + 2 * pair + 1 < bytes.size(); ++pair)
        EXPECT_EQ(burst_of(pair), (first + static_cast<int>(pair)) % 768) << "pair " << pair;
}

TEST_F(BoardDecodeTest, I2cWritesOneByteToAddress50ElevenApart) {
    acquire_at(kCode2500kHz);
    int addresses = 0, previous = -1, writes = 0;
    // The address-write class carries the address and a "Write" marker.
    for (const std::string& text : texts("i2c:scl=D8:sda=D9", "i2c=address-write:data-write")) {
        if (text == "Write") continue;
        if (text.rfind("Address write: ", 0) == 0) {
            EXPECT_EQ(text, "Address write: 50");
            ++addresses;
            continue;
        }
        ASSERT_EQ(text.rfind("Data write: ", 0), 0u) << text;
        const int data = static_cast<int>(std::stoul(text.substr(12), nullptr, 16));
        if (previous >= 0) {
            EXPECT_EQ(data, (previous + 11) & 0xFF);
        }
        previous = data;
        ++writes;
    }
    EXPECT_GE(writes, 2);
    EXPECT_GE(addresses, writes - 1);
}

TEST_F(BoardDecodeTest, AnnotationsCarryBufferIndicesRowsAndDecoder) {
    acquire_at(kCode5MHz);
    const DecodeResult result = decode_capture("uart:rx=D4:baudrate=115200", "uart=rx-start:rx-data:rx-stop");
    ASSERT_FALSE(result.annotations.empty());
    for (const Annotation& a : result.annotations) {
        EXPECT_GE(a.first_sample, state.first_valid);
        EXPECT_LE(a.first_sample, a.last_sample);
        EXPECT_LE(a.last_sample, state.last_valid + 1);
        EXPECT_EQ(a.decoder, "uart");
        EXPECT_EQ(a.instance, "uart-1");
        EXPECT_EQ(a.row_name, "rx-data");
        EXPECT_EQ(a.row, 1); // after rx-data-bits
    }
    // The line is low on the start bit the annotation covers, and high on the stop bit.
    const Annotation& start = result.annotations.front();
    ASSERT_EQ(start.text, "Start bit");
    EXPECT_EQ(state.samples[static_cast<std::size_t>((start.first_sample + start.last_sample) / 2)] & 0x10, 0);
}

} // namespace
} // namespace jex::decode
