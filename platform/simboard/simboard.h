#pragma once
// The simulated board: an 8255 in mode 0 in front of the control and XD latches, the trigger
// comparator, the 14-bit address count and the 8192-word sample memory, clocked in simulated
// time. It is the default port-bus backend.
#include <cstdint>
#include <memory>

#include "board/board_config.h"   // jex::BoardConfig, jex::BoardPorts
#include "board/port_bus.h"

namespace jex::simboard {

// Test-only faults, at the level of the board's parts. Each names a part and, where it has
// several, which one (index, index2) and the level a stuck line sits at (level 0 or 1).
enum class FaultKind : std::uint8_t {
    none,
    port_a_pin_stuck,              // index 0..7: an 8255 port A pin, as the board and the PC see it
    port_b_pin_stuck,              // index 0..7, both directions
    port_c_pin_stuck,              // index 0..7
    control_bit_stuck,             // index 0..7: S0 S1 S2 STCH DIR WR* TRIG MR* at the register's output
    xd_bit_stuck,                  // index 0..7: the XD register (the mask; the pattern is copied from it)
    pattern_bit_stuck,             // index 0..7: the pattern register's output
    comparator_input_stuck,        // index 0..7: a bus bit at the comparator's input
    comparator_output_stuck,       // level 1: always "match", 0: never
    stop_counter_bit_stuck,        // index 0..12: the post-trigger counter that ends recording
    warmup_counter_bit_stuck,      // index 0..2: the counter that holds the comparator off after reset
    status_bit_stuck,              // index 13..15: the status word's wrap, triggered and recording bits
    wrap_not_sticky,               // bit 13 toggles on every wrap instead of staying set
    oscillator_dead,
    divider_stage_dead,            // index 0..4: the /2 stage .. the /32 stage gives no edges
    count_bit_stuck,               // index 0..12: an output of the address count
    count_carry_broken,            // index 0..12: no carry out of this bit of the count
    self_counts_twice,             // every SELF rising edge clocks the board twice
    memory_data_bit_stuck,         // index 0..15
    memory_data_bits_shorted,      // index, index2 0..15, distinct: the two lines wired together (AND)
    memory_address_line_stuck,     // index 0..12
    memory_address_lines_bridged,  // index, index2 0..12, distinct: the two lines wired together (AND)
    memory_cell_stuck,             // index: address 0..8191, index2: data bit 0..15
    ram_chip_dead,                 // index 0: the low byte's chip, 1: the high byte's
    write_enable_dead,             // the memory is never written
    reset_keeps_count,             // MR* does not clear the address count
    // Cells of the sample memory: index the address, index2 the data bit.
    memory_cell_unreachable,       // index 1..8191: reads and writes reach the cell of the address below
    memory_cells_coupled_on_rise,  // the victim (index) goes to level when its neighbour (index +
    memory_cells_coupled_on_fall,  //   neighbour, -1 or +1) is written from 0 to 1, or from 1 to 0
    memory_cells_coupled_while_0,  // the victim reads level while its neighbour holds 0, or 1
    memory_cells_coupled_while_1,
    memory_address_line_open,      // index 0..12 floats to the level of the line next to it (index2)
    port_a_pins_shorted,           // index, index2 0..7, distinct: two pins of a port wired together (AND)
    port_b_pins_shorted,
    port_c_pins_shorted,
    port_b_pin_open,               // index 0..7: the 8255 reads back the level it last drove there;
                                   //   the board sees the line float high
    count_carry_slow,              // index 0..11: the carry out of this bit comes too late for a clock
                                   //   faster than 12.5 MHz (a carry between two counter chips)
    divider_stage_wrong_ratio,     // index 0..4: the stage divides by 3
    oscillator_wrong_frequency,    // index: the frequency it runs at, in percent of the right one
    reset_clears_low_byte_only,    // MR* clears count bits 0..7; bits 8..13 keep their state
    self_on_falling_edge,          // the board takes SELF's falling edge for the clock
    input_buffer_dead,             // index 0..15: the channel's input buffer sits at level
    external_clock_input_dead,     // the external clock input sits at level
    kind_count                     // not a fault: one past the last kind
};

struct Fault {
    FaultKind kind = FaultKind::none;
    int index = 0;
    int level = 0;
    int index2 = 0;
    int neighbour = 0;  // coupled cells: where the aggressor sits from the victim, -1 or +1
};

// Whether a fault names an existing part, bit and level (and, for pairs, two distinct ones).
bool fault_is_valid(const Fault& fault);

struct SimBoardState;

class SimBoard final : public ports::Bus {
public:
    SimBoard(const BoardConfig& config, const BoardPorts& ports);  // copies what it needs
    ~SimBoard() override;
    SimBoard(const SimBoard&) = delete;
    SimBoard& operator=(const SimBoard&) = delete;

    void write(std::uint16_t address, std::uint8_t value) override;
    std::uint8_t read(std::uint16_t address) override;
    void mask_interrupts(bool masked) override;
    // The loopback plug, fitted between the interface cable and the board: it passes every line
    // through and feeds port A's eight lines to input channels 0..7 (PAn to channel n) and again,
    // in the other order, to 8..15 (PAn to channel 15 - n), and SELF (C7) to the external clock
    // input. Not fitted at construction.
    void fit_loopback_plug(bool fitted);
    std::uint64_t now_ns() override;           // simulated time
    void idle(std::uint64_t ns) override;      // simulated time passes at once, without a port access
    // Several may be active at once. A fault that is not valid is refused (false) and changes
    // nothing.
    [[nodiscard]] bool inject(const Fault& fault);
    void clear_faults();

    // Observation for tests:
    std::uint64_t elapsed_ns() const;          // simulated time
    std::uint16_t status_word() const;         // what read_address would return now
    std::uint8_t control_register() const;     // what the board latched last
    std::uint8_t port_c() const;               // 8255 port C output latch
    std::uint16_t memory_word(int address) const;  // as the data path delivers it (faults, 8 channels)
    std::uint8_t xd_register() const;          // the don't-care mask
    std::uint8_t pattern_register() const;     // XD as the last TRIG rising edge found it
    std::uint8_t mode_word() const;            // last 8255 mode byte
    std::uint64_t next_timer_ns() const;       // when the 18.2 Hz timer interrupt falls due next

private:
    std::unique_ptr<SimBoardState> state_;
};

// The signal source: the 16 input channels at simulated time t (ns). Pure function.
std::uint16_t signal_inputs(std::uint64_t t_ns, int channel_count);
// The text the UART channel (ch4) repeats, for decoder tests.
const char* uart_text();

} // namespace jex::simboard
