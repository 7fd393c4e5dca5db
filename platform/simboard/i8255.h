#pragma once
// The 8255 as the board sees it: three port latches and the stored mode byte, decoded when a
// line level is needed. Only mode 0 is modelled; the mode bits of groups A and B are kept but
// read as mode 0.
//
// Mode byte (control port write with bit 7 set):
//   bit 7  MODE_SET      1: mode set; 0: bit set/reset of port C
//   bit 6-5 A_MODE       group A mode (treated as 0)
//   bit 4  A_INPUT       1: port A input, 0: output
//   bit 3  C_HIGH_INPUT  1: C7..C4 input, 0: output
//   bit 2  B_MODE        group B mode (treated as 0)
//   bit 1  B_INPUT       1: port B input, 0: output
//   bit 0  C_LOW_INPUT   1: C3..C0 input, 0: output
// Bit set/reset word (bit 7 clear): bits 3..1 the port C bit, bit 0 its new value.
#include <cstdint>

namespace jex::simboard::i8255 {

constexpr std::uint8_t MODE_SET = 0x80;
constexpr std::uint8_t A_MODE = 0x60;
constexpr std::uint8_t A_INPUT = 0x10, A_OUTPUT = 0x00;
constexpr std::uint8_t C_HIGH_INPUT = 0x08, C_HIGH_OUTPUT = 0x00;
constexpr std::uint8_t B_MODE = 0x04;
constexpr std::uint8_t B_INPUT = 0x02, B_OUTPUT = 0x00;
constexpr std::uint8_t C_LOW_INPUT = 0x01, C_LOW_OUTPUT = 0x00;
constexpr std::uint8_t BSR_BIT = 0x0E;
constexpr std::uint8_t BSR_VALUE = 0x01;

// After power-up every port is an input.
constexpr std::uint8_t POWER_ON_MODE = 0x9B;

// An undriven line reads high.
constexpr std::uint8_t FLOATING = 0xFF;

struct Ppi {
    std::uint8_t mode = POWER_ON_MODE;
    std::uint8_t latch_a = 0x00;
    std::uint8_t latch_b = 0x00;
    // High, so that the first mode word (outputs switching on) strobes nothing.
    std::uint8_t latch_c = 0xFF;
};

bool a_is_output(const Ppi& ppi);
bool b_is_output(const Ppi& ppi);
// Lines of port C that the 8255 drives (1 bits).
std::uint8_t c_output_lines(const Ppi& ppi);

// Line levels: the latch where the 8255 drives the port, FLOATING where it does not.
std::uint8_t lines_a(const Ppi& ppi);
std::uint8_t lines_b(const Ppi& ppi);
std::uint8_t lines_c(const Ppi& ppi);

// A control port write: a mode word keeps the output latches (a real 8255 clears them); a bit
// set/reset word changes one latch bit of port C.
void write_control(Ppi& ppi, std::uint8_t value);

// What a read of port A or C returns: the latch on output lines, FLOATING on input lines.
std::uint8_t read_a(const Ppi& ppi);
std::uint8_t read_c(const Ppi& ppi);

} // namespace jex::simboard::i8255
