#pragma once
// The board's register protocol over the 8255. Every primitive changes a shadow byte and writes
// the whole shadow; output ports are never read back.
#include <cstdint>

namespace jex {

// Shadow of the board's control register.
extern std::uint8_t ControlByte;
// Shadow of 8255 port C: byte selects, latch strobes, SELF.
extern std::uint8_t StrobeByte;

namespace control {
constexpr std::uint8_t S0 = 0x01, S1 = 0x02, S2 = 0x04;
constexpr std::uint8_t CLOCK_SELECT = 0x07;
constexpr std::uint8_t STCH = 0x08; // trigger must hold for two clocks
constexpr std::uint8_t DIR = 0x10;  // memory-write mode: port B drives the memory
constexpr std::uint8_t WR_N = 0x20; // active low: 0 writes a sample on each clock
constexpr std::uint8_t TRIG = 0x40;
constexpr std::uint8_t MR_N = 0x80; // active low master reset
} // namespace control

namespace strobe {
constexpr std::uint8_t DATA_LOW = 0x01;   // C0
constexpr std::uint8_t DATA_HIGH = 0x02;  // C1
constexpr std::uint8_t STATUS_LOW = 0x04; // C2
constexpr std::uint8_t STATUS_HIGH = 0x08;// C3
constexpr std::uint8_t LATCH_CONTROL = 0x10; // C4
constexpr std::uint8_t LATCH_XD = 0x20;   // C5
constexpr std::uint8_t UNUSED = 0x40;     // C6
constexpr std::uint8_t SELF = 0x80;       // C7, the hand clock
constexpr std::uint8_t REST = 0xFF;
} // namespace strobe

namespace mode_word {
constexpr std::uint8_t RUN = 0x82;          // A out, B in, C out
constexpr std::uint8_t MEMORY_WRITE = 0x80; // A, B, C out
} // namespace mode_word

// Status word bits.
namespace status {
constexpr std::uint16_t RECORDING = 0x8000;
constexpr std::uint16_t TRIGGERED = 0x4000;
constexpr std::uint16_t WRAPPED = 0x2000;
constexpr std::uint16_t ADDRESS = 0x1FFF;
constexpr std::uint16_t COUNT = 0x3FFF;
} // namespace status

// Clock codes in S2..S0.
namespace clock_code {
constexpr std::int16_t STOPPED = 0, EXTERNAL = 1, UNASSIGNED = 2;
constexpr std::int16_t DIV32 = 3, DIV16 = 4, DIV8 = 5, DIV4 = 6, DIV2 = 7;
} // namespace clock_code

// load_trigger reads the running program's trigger duration through this pointer; each program
// points it at its own field at start-up. Unset means one clock.
void set_trigger_duration_source(const std::int16_t* trigger_clocks);
const std::int16_t* trigger_duration_source();

void board_init();
void latch_control();
void latch_xd(std::uint8_t value);
std::uint16_t read_address();
std::uint16_t read_data();
void self_clock_low();
void self_clock_high();
void pulse_self_clock();
void set_stretch();
void clear_stretch();
void assert_reset();
void release_reset();
void enable_write();
void disable_write();
void set_clock_select(std::int16_t code);
void load_trigger(std::uint16_t pattern, std::uint16_t mask);

} // namespace jex
