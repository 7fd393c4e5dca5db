#pragma once
// The simulated board: an 8255 in mode 0 in front of the control and XD latches, the trigger
// comparator, the 14-bit address count and the 8192-word sample memory, clocked in simulated
// time. It is the default port-bus backend.
#include <cstdint>
#include <memory>

#include "board/board_config.h"   // jex::BoardConfig, jex::BoardPorts
#include "board/port_bus.h"

namespace jex::simboard {

enum class FaultKind : std::uint8_t {
    none,
    address_bit_stuck_low,          // bit: 0..13 of the address count (status bits 13..0)
    address_bit_stuck_high,
    data_bit_stuck_low,             // bit: 0..15 of the memory data path
    data_bit_stuck_high,
    data_bits_shorted,              // bit and bit2: the two data lines wired together (AND)
    memory_address_line_stuck_low,  // bit: 0..12, an address line of the sample memory
    memory_address_line_stuck_high,
    divider_stage_stuck,            // bit: 0..4, a stage of the /2../32 divider chain passes its input through
    trigger_bit_stuck_low,          // bit: 0..7, a comparator input stuck
    trigger_bit_stuck_high,
    never_stops,                    // recording never ends after the trigger
    reset_keeps_count,              // MR* does not clear the address count
};

struct Fault { FaultKind kind = FaultKind::none; int bit = 0; int bit2 = 0; };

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
    void inject(const Fault& fault);   // several may be active at once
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
