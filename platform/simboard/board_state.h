#pragma once
// Internal to the simulated board: its whole state and the operations the bus front end,
// the clocking and the fault injection share.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/simboard/i8255.h"
#include "platform/simboard/simboard.h"

namespace jex::simboard {

// Control register bits, as the board latches them from port A.
namespace ctl {
constexpr std::uint8_t CLOCK_SELECT = 0x07;
constexpr std::uint8_t STCH = 0x08, STCH_OFF = 0x00;
constexpr std::uint8_t DIR = 0x10, DIR_RUN = 0x00;
constexpr std::uint8_t WR_N = 0x20, WR_ENABLED = 0x00;
constexpr std::uint8_t TRIG = 0x40;
constexpr std::uint8_t MR_N = 0x80, MR_HELD = 0x00;
} // namespace ctl

// Port C lines the board listens to.
namespace line {
constexpr std::uint8_t DATA_LOW = 0x01, DATA_HIGH = 0x02;
constexpr std::uint8_t STATUS_LOW = 0x04, STATUS_HIGH = 0x08;
constexpr std::uint8_t LATCH_CONTROL = 0x10, LATCH_XD = 0x20;
constexpr std::uint8_t SELF = 0x80;
} // namespace line

constexpr int kMemoryWords = 8192;
constexpr std::uint16_t kAddressMask = 0x1FFF;
constexpr std::uint16_t kCountMask = 0x3FFF;
constexpr int kWarmupClocks = 5;          // comparator ignored after reset
constexpr int kWarmupCounterStates = 8;   // the warm-up counter has three bits
constexpr std::uint32_t kPostTriggerClocks = 4096;

constexpr std::uint64_t kBusCycleNs = 1000;
constexpr std::uint64_t kTimerPeriodNs = 54925494;  // 18.2 Hz
constexpr std::uint64_t kTimerStealNs = 30000;

// What the count's flip-flops hold at power-up: anything. A working reset clears it before
// anyone can read it; a reset that does not clear leaves it on show.
constexpr std::uint16_t kPowerUpCount = 0x0A5C;

// A carry between two counter chips that needs this long cannot follow a faster clock.
constexpr double kSlowCarryNs = 80.0;

// A fault of one memory cell (one bit of one word), as the array applies it.
struct CellFault {
    enum class Kind : std::uint8_t { stuck, unreachable, coupled_on_rise, coupled_on_fall, coupled_while_0, coupled_while_1 };
    Kind kind = Kind::stuck;
    int cell = 0;            // the victim
    std::uint16_t bit = 0;   // its data bit, as a mask
    int level = 0;           // stuck or forced to
    int aggressor = 0;       // coupled kinds: the neighbouring cell whose writes or state act
};

// Faults reduced to what the board logic applies on its paths: a stuck-low line clears its
// AND mask, a stuck-high line sets its OR mask.
struct FaultMasks {
    std::uint8_t pin_and[3] = {0xFF, 0xFF, 0xFF}, pin_or[3] = {};  // 8255 ports A, B, C
    std::uint8_t control_and = 0xFF, control_or = 0;
    std::uint8_t xd_and = 0xFF, xd_or = 0;
    std::uint8_t pattern_and = 0xFF, pattern_or = 0;
    std::uint8_t comparator_in_and = 0xFF, comparator_in_or = 0;
    int comparator_out = -1;                      // -1 working, else the level it is stuck at
    std::uint32_t post_trigger_clocks = kPostTriggerClocks;
    bool never_stops = false;
    int warmup_clocks = kWarmupClocks;            // -1: the comparator is never enabled
    std::uint16_t status_and = 0xFFFF, status_or = 0;
    bool wrap_not_sticky = false;
    bool oscillator_dead = false;
    std::uint8_t dead_stages = 0;                 // divider stages, bit 0: /2 .. bit 4: /32
    std::uint16_t count_and = kCountMask, count_or = 0;
    int carry_broken_at = -1;                     // -1 none, else no carry out of this bit
    int clocks_per_self_edge = 1;
    std::uint16_t data_and = 0xFFFF, data_or = 0;
    std::uint16_t shorts[16] = {};                // per data bit: the lines wired to it (AND)
    bool any_short = false;
    std::uint16_t memory_address_and = kAddressMask, memory_address_or = 0;
    std::uint16_t address_bridges[13] = {};       // per address line: the lines wired to it
    bool any_bridge = false;
    std::vector<CellFault> cells;                 // stuck, unreachable and coupled cells
    std::uint16_t address_open_from[13] = {};     // per address line: 1 + the line it follows, 0 none
    bool any_open_line = false;
    std::uint8_t pin_shorts[3][8] = {};           // per port and pin: the pins wired to it (AND)
    bool any_pin_short = false;
    std::uint8_t b_pins_open = 0;                 // port B pins cut between the 8255 and the board
    int slow_carry_at = -1;                       // -1 none, else no carry out of this bit at speed
    std::uint8_t stage_ratio3 = 0;                // divider stages dividing by 3, bit 0: /2 .. bit 4
    double oscillator_factor = 1.0;
    bool reset_low_byte_only = false;
    bool self_falling_edge = false;
    std::uint16_t input_and = 0xFFFF, input_or = 0;
    int external_input_level = -1;                // -1 working, else the level it sits at
    std::uint16_t dead_bytes = 0;                 // 0x00FF: low chip dead, 0xFF00: high chip dead
    bool write_enable_dead = false;
    bool reset_keeps_count = false;
    // The stop and warm-up counters' stuck bits, kept to work out their lengths.
    std::uint16_t stop_and = 0x1FFF, stop_or = 0;
    std::uint8_t warmup_and = 0x07, warmup_or = 0;
};

struct SimBoardState {
    // Configuration, copied at construction.
    std::uint16_t port_a = 0, port_b = 0, port_c = 0, port_cntrl = 0;
    double oscillator_mhz = 0.0;  // 0: no oscillator
    bool eight_channels = false;

    i8255::Ppi ppi;
    std::uint8_t control = 0x00;  // power-up: clock 0, held in reset
    std::uint8_t xd = 0x00;
    std::uint8_t pattern = 0x00;

    std::uint16_t address = kPowerUpCount;  // count bits 12..0
    bool wrapped = false;         // count bit 13
    bool triggered = false;
    bool stopped = false;
    bool last_matched = false;    // for STCH
    int warmup = 0;               // clocks since reset, up to kWarmupClocks
    std::uint32_t post_trigger = 0;

    std::uint64_t now_ns = 0;
    std::uint64_t next_timer_ns = kTimerPeriodNs;
    bool interrupts_masked = false;
    bool loopback_plug = false;
    // The board's clock while it runs: faster than a slow carry can follow.
    bool clock_outruns_carry = false;
    // What the 8255 last drove on each port B pin (an open pin reads it back); high at power-up.
    std::uint8_t b_pins_held = i8255::FLOATING;

    FaultMasks faults;
    std::array<std::uint16_t, kMemoryWords> memory{};
};

// board_logic.cpp
void latch_control_register(SimBoardState& s, std::uint8_t value);
bool held_in_reset(const SimBoardState& s);
std::uint16_t status_word(const SimBoardState& s);
std::uint16_t data_word(const SimBoardState& s);      // memory word at the current address
std::uint16_t memory_read(const SimBoardState& s, int address);
// The word on the board's internal bus when the bus is not fed from the memory.
bool bus_from_memory(const SimBoardState& s);
std::uint16_t bus_word(const SimBoardState& s, std::uint64_t t_ns);
// The input channels through their buffers: the signal source, or port A with the loopback plug.
std::uint16_t input_channels(const SimBoardState& s, std::uint64_t t_ns);
// Runs n clocks; a free-running clock (oscillator, external) stops being passed once the
// board stops. Returns the clocks the board took.
std::uint64_t run_clocks(SimBoardState& s, std::uint64_t t_ns, std::uint64_t n, bool free_running);

// clocking.cpp
// One bus cycle: the timer interrupt if due, then the clocks of this cycle.
void bus_cycle(SimBoardState& s);
// SELF rose (rising true) or fell: one clock on the edge the board takes, when SELF is the clock.
void self_edge(SimBoardState& s, bool rising);
// The external clock input rose while the loopback plug feeds it.
void external_edge(SimBoardState& s);
// Time passes with no bus cycle (the PC looks away); the timer interrupt takes no bus then.
void let_time_pass(SimBoardState& s, std::uint64_t ns);

// faults.cpp
// Adds a valid fault (fault_is_valid) to the masks.
void add_fault(FaultMasks& masks, const Fault& fault);

// The lines as the board sees them, stuck pins and register outputs included.
inline std::uint8_t stuck(std::uint8_t value, std::uint8_t and_mask, std::uint8_t or_mask) {
    return static_cast<std::uint8_t>((value & and_mask) | or_mask);
}
// Pins of one port wired together read low when either is driven low.
std::uint8_t shorted_pins(const FaultMasks& f, int port, std::uint8_t lines);
inline std::uint8_t port_pins(const FaultMasks& f, int port, std::uint8_t lines) {
    if (f.any_pin_short)
        lines = shorted_pins(f, port, lines);
    return stuck(lines, f.pin_and[port], f.pin_or[port]);
}
inline std::uint8_t pins_a(const SimBoardState& s) { return port_pins(s.faults, 0, i8255::lines_a(s.ppi)); }
// Port B as the board sees it; an open pin floats high there.
inline std::uint8_t pins_b(const SimBoardState& s) {
    return static_cast<std::uint8_t>(port_pins(s.faults, 1, i8255::lines_b(s.ppi)) | s.faults.b_pins_open);
}
inline std::uint8_t pins_c(const SimBoardState& s) { return port_pins(s.faults, 2, i8255::lines_c(s.ppi)); }
inline std::uint8_t control_lines(const SimBoardState& s) {
    return stuck(s.control, s.faults.control_and, s.faults.control_or);
}
inline std::uint8_t xd_lines(const SimBoardState& s) { return stuck(s.xd, s.faults.xd_and, s.faults.xd_or); }
inline std::uint8_t pattern_lines(const SimBoardState& s) {
    return stuck(s.pattern, s.faults.pattern_and, s.faults.pattern_or);
}

} // namespace jex::simboard
