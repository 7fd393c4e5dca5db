// The sixteen input channels as a pure function of time, so every capture is reproducible.
//   ch0-3   4-bit counter, one step per microsecond
//   ch4     UART TX, 115200 baud 8N1, repeating uart_text()
//   ch5-7   SPI bursts: SCLK, MOSI, CS# (active low), mode 0, MSB first
//   ch8-9   I2C writes: SCL, SDA, with start and stop conditions
//   ch10    PWM with a duty that sweeps up and down
//   ch11-15 5-bit counter, one step per 16 us
#include "platform/simboard/signal_source.h"

#include <algorithm>
#include <cstring>

#include "platform/simboard/simboard.h"

namespace jex::simboard {
namespace {

constexpr char kUartLine[] = "jexlogic simulated board: sample 0123456789 abcdefghij ABCDEFGHIJ\r\n";
constexpr std::uint64_t kUartChars = sizeof kUartLine - 1;

// 115200 baud: bit n starts at n * 1e9 / 115200 ns = n * 1250000 / 144 ns.
constexpr std::uint64_t kBaudNum = 144, kBaudDen = 1250000;
constexpr std::uint64_t kSlotBits = 12;  // start, 8 data, stop, 2 idle
constexpr std::uint64_t kLineGapBits = 24;
constexpr std::uint64_t kLineBits = kUartChars * kSlotBits + kLineGapBits;

// Bit time index at t, split so that it never overflows.
std::uint64_t uart_bit_index(std::uint64_t t) {
    return t / kBaudDen * kBaudNum + t % kBaudDen * kBaudNum / kBaudDen;
}

std::uint64_t uart_bit_start(std::uint64_t n) {
    return n / kBaudNum * kBaudDen + (n % kBaudNum * kBaudDen + kBaudNum - 1) / kBaudNum;
}

int uart_line(std::uint64_t t) {
    // Each line starts with the idle gap, so a capture from time 0 sees a clean first start bit.
    const std::uint64_t in_line = uart_bit_index(t) % kLineBits;
    if (in_line < kLineGapBits)
        return 1;
    const std::uint64_t pos = in_line - kLineGapBits;
    const auto ch = static_cast<unsigned char>(kUartLine[pos / kSlotBits]);
    const std::uint64_t bit = pos % kSlotBits;
    if (bit == 0)
        return 0;
    if (bit <= 8)
        return (ch >> (bit - 1)) & 1;
    return 1;
}

// SPI: every 64 us one 16-bit transfer; time in 500 ns units within the period.
constexpr std::uint64_t kSpiPeriod = 64000, kSpiUnit = 500;
constexpr std::uint64_t kSpiCsFirst = 2, kSpiBitsFirst = 4, kSpiCsEnd = 38;
constexpr std::uint8_t kSpiCommands[] = {0x9F, 0x03, 0x0B, 0x05, 0x06, 0x02};

int spi_lines(std::uint64_t t) {  // bit 0 SCLK, bit 1 MOSI, bit 2 CS#
    const std::uint64_t burst = t / kSpiPeriod;
    const std::uint64_t u = t % kSpiPeriod / kSpiUnit;
    if (u < kSpiCsFirst || u >= kSpiCsEnd)
        return 4;
    if (u < kSpiBitsFirst || u >= kSpiCsEnd - 2)
        return 0;
    const std::uint64_t bit = (u - kSpiBitsFirst) / 2;
    const unsigned word = kSpiCommands[burst % sizeof kSpiCommands] * 256u + (burst * 37 & 0xFF);
    const int mosi = (word >> (15 - bit)) & 1;
    const int sclk = (u - kSpiBitsFirst) % 2;
    return sclk | mosi << 1;
}

std::uint64_t spi_next(std::uint64_t t) {
    const std::uint64_t base = t - t % kSpiPeriod;
    const std::uint64_t u = t % kSpiPeriod / kSpiUnit;
    if (u < kSpiCsFirst)
        return base + kSpiCsFirst * kSpiUnit;
    if (u >= kSpiCsEnd)
        return base + kSpiPeriod + kSpiCsFirst * kSpiUnit;
    return base + (u + 1) * kSpiUnit;
}

// I2C: every 500 us a write of one data byte to address 0x50 at 100 kHz. Slots of 10 us in
// quarters: 0 start, 1-9 address byte and ACK, 10-18 data byte and ACK, 19 stop.
constexpr std::uint64_t kI2cPeriod = 500000, kI2cSlot = 10000, kI2cQuarter = 2500;
constexpr std::uint64_t kI2cSlots = 20;
constexpr unsigned kI2cAddressByte = 0x50 << 1;  // write

int i2c_sda_bit(std::uint64_t slot, unsigned data) {  // the bit a data slot carries
    const std::uint64_t j = (slot - 1) % 9;
    if (j == 8)
        return 0;  // ACK from the target
    const unsigned byte = slot <= 9 ? kI2cAddressByte : data;
    return (byte >> (7 - j)) & 1;
}

int i2c_lines(std::uint64_t t) {  // bit 0 SCL, bit 1 SDA
    const std::uint64_t slot = t % kI2cPeriod / kI2cSlot;
    const std::uint64_t q = t % kI2cSlot / kI2cQuarter;
    const unsigned data = static_cast<unsigned>(t / kI2cPeriod * 11 & 0xFF);
    if (slot >= kI2cSlots)
        return 3;
    if (slot == 0)
        return q < 2 ? 3 : 1;
    if (slot == kI2cSlots - 1)  // stop: SDA rises while SCL is high
        return q < 2 ? 0 : (q == 2 ? 1 : 3);
    const int scl = q >= 2 ? 1 : 0;
    // SDA changes a quarter after SCL falls, never while SCL is high.
    const int sda = q == 0 ? (slot == 1 ? 0 : i2c_sda_bit(slot - 1, data)) : i2c_sda_bit(slot, data);
    return scl | sda << 1;
}

std::uint64_t i2c_next(std::uint64_t t) {
    const std::uint64_t base = t - t % kI2cPeriod;
    if (t - base >= kI2cSlots * kI2cSlot)
        return base + kI2cPeriod;
    return t - t % kI2cQuarter + kI2cQuarter;
}

// PWM: 20 us period, high time sweeping 0..20 us and back over 40 periods.
int pwm_line(std::uint64_t t) {
    const std::uint64_t d = t / 20000 % 40;
    const std::uint64_t high_us = d <= 20 ? d : 40 - d;
    return t % 20000 / 1000 < high_us ? 1 : 0;
}

} // namespace

std::uint16_t signal_inputs(std::uint64_t t_ns, int channel_count) {
    unsigned word = static_cast<unsigned>(t_ns / 1000 & 0x0F);
    word |= static_cast<unsigned>(uart_line(t_ns)) << 4;
    word |= static_cast<unsigned>(spi_lines(t_ns)) << 5;
    word |= static_cast<unsigned>(i2c_lines(t_ns)) << 8;
    word |= static_cast<unsigned>(pwm_line(t_ns)) << 10;
    word |= static_cast<unsigned>(t_ns / 16000 & 0x1F) << 11;
    if (channel_count == 8)
        word |= 0xFF00;  // high channels not fitted
    return static_cast<std::uint16_t>(word);
}

std::uint64_t next_signal_change(std::uint64_t t_ns) {
    std::uint64_t next = t_ns - t_ns % 1000 + 1000;  // counter, PWM, slow counter
    next = std::min(next, uart_bit_start(uart_bit_index(t_ns) + 1));
    next = std::min(next, spi_next(t_ns));
    next = std::min(next, i2c_next(t_ns));
    return next;
}

const char* uart_text() { return kUartLine; }

} // namespace jex::simboard
