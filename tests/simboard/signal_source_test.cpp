// The signal source: a pure function of time whose channels carry decodable traffic.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/simboard/simboard.h"

namespace jex::simboard {
namespace {

int bit(std::uint64_t t, int channel) { return (signal_inputs(t, 16) >> channel) & 1; }

TEST(SignalSource, SameTimeSameValueAndEightChannelsHideTheHighByte) {
    const std::uint64_t times[] = {0, 999, 1000, 123456789, 987654321012ull, 1ull << 62};
    for (std::uint64_t t : times) {
        const std::uint16_t v = signal_inputs(t, 16);
        EXPECT_EQ(signal_inputs(t, 16), v) << t;
        EXPECT_EQ(signal_inputs(t, 8), v | 0xFF00) << t;
    }
    // A board's run in between changes nothing either: the source has no state.
    const std::uint16_t before = signal_inputs(5000, 16);
    for (std::uint64_t t = 0; t < 2000000; t += 777)
        signal_inputs(t, 16);
    EXPECT_EQ(signal_inputs(5000, 16), before);
}

TEST(SignalSource, CounterStepsEveryMicrosecond) {
    for (std::uint64_t us = 0; us < 40; ++us) {
        EXPECT_EQ(signal_inputs(us * 1000, 16) & 0x0F, us & 0x0F);
        EXPECT_EQ(signal_inputs(us * 1000 + 999, 16) & 0x0F, us & 0x0F);
    }
}

// 8N1 at 115200 baud from channel 4, sampled every 500 ns as a fast capture would see it:
// find the falling start edge, sample each bit in its middle, check the stop bit.
std::string decode_uart(std::uint64_t from, std::uint64_t to) {
    constexpr double kBitNs = 1e9 / 115200.0;
    std::string text;
    std::uint64_t t = from;
    int last = bit(t, 4);
    while (t < to) {
        const int now = bit(t, 4);
        if (last == 1 && now == 0) {
            const double start = static_cast<double>(t);
            unsigned byte = 0;
            for (int i = 0; i < 8; ++i)
                byte |= static_cast<unsigned>(bit(static_cast<std::uint64_t>(start + kBitNs * (1.5 + i)), 4)) << i;
            EXPECT_EQ(bit(static_cast<std::uint64_t>(start + kBitNs * 9.5), 4), 1) << "framing error";
            text += static_cast<char>(byte);
            t = static_cast<std::uint64_t>(start + kBitNs * 9.8);
            last = 1;
            continue;
        }
        last = now;
        t += 500;
    }
    return text;
}

TEST(SignalSource, UartChannelRepeatsTheTextLine) {
    const std::string line = uart_text();
    ASSERT_GE(line.size(), 10u);
    const std::string decoded = decode_uart(0, 30'000'000);  // 30 ms, several lines
    ASSERT_GE(decoded.size(), 3 * line.size());
    const std::size_t first = decoded.find(line);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(decoded.substr(line.size(), line.size()), line);
    // Idle high between lines, and the text is readable.
    for (char c : line)
        EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F));
    // Far out in time, decoding from the middle of a stream still gives whole lines.
    const std::string later = decode_uart(1'000'000'000'000ull, 1'000'020'000'000ull);
    EXPECT_NE(later.find(line), std::string::npos);
}

// SPI mode 0: while CS# (ch7) is low, MOSI (ch6) is sampled on each rising SCLK (ch5).
std::vector<unsigned> decode_spi(std::uint64_t from, std::uint64_t to) {
    std::vector<unsigned> words;
    unsigned word = 0;
    int bits = 0, last_sclk = 0, last_cs = 1;
    for (std::uint64_t t = from; t < to; t += 100) {
        const int cs = bit(t, 7), sclk = bit(t, 5);
        if (cs == 0 && sclk == 1 && last_sclk == 0) {
            word = word << 1 | static_cast<unsigned>(bit(t, 6));
            ++bits;
        }
        if (cs == 1 && last_cs == 0) {
            EXPECT_EQ(bits, 16);
            words.push_back(word);
            word = 0;
            bits = 0;
        }
        EXPECT_FALSE(cs == 1 && sclk == 1) << "SCLK idles low outside a transfer";
        last_sclk = sclk;
        last_cs = cs;
    }
    return words;
}

TEST(SignalSource, SpiChannelsCarryWholeTransfers) {
    const std::vector<unsigned> words = decode_spi(0, 64000 * 6);
    ASSERT_EQ(words.size(), 6u);
    EXPECT_NE(words[0], words[1]);
}

// I2C: SDA (ch9) falling while SCL (ch8) is high is a start, rising a stop; bits are taken on
// rising SCL, nine per byte (the ninth the ACK).
TEST(SignalSource, I2cChannelsCarryAddressedWrites) {
    int starts = 0, stops = 0;
    std::vector<unsigned> bytes;
    unsigned shift = 0;
    int bits = 0;
    int scl = 1, sda = 1;
    for (std::uint64_t t = 0; t < 1'500'000; t += 250) {
        const int scl_now = bit(t, 8), sda_now = bit(t, 9);
        if (scl == 1 && scl_now == 1 && sda != sda_now) {
            (sda_now == 0 ? starts : stops) += 1;
            bits = 0;
            shift = 0;
        } else if (scl == 0 && scl_now == 1) {
            if (++bits <= 8) {
                shift = shift << 1 | static_cast<unsigned>(sda_now);
            } else {
                EXPECT_EQ(sda_now, 0) << "ACK";
                bytes.push_back(shift);
                bits = 0;
                shift = 0;
            }
        }
        scl = scl_now;
        sda = sda_now;
    }
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(stops, 3);
    ASSERT_EQ(bytes.size(), 6u);
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        EXPECT_EQ(bytes[i], 0xA0u) << "address 0x50, write";
}

TEST(SignalSource, PwmDutySweeps) {
    int shortest = 1000, longest = -1;
    for (std::uint64_t period = 0; period < 40; ++period) {
        int high = 0;
        for (std::uint64_t us = 0; us < 20; ++us)
            high += bit(period * 20000 + us * 1000 + 500, 10);
        shortest = std::min(shortest, high);
        longest = std::max(longest, high);
    }
    EXPECT_EQ(shortest, 0);
    EXPECT_EQ(longest, 20);
}

} // namespace
} // namespace jex::simboard
