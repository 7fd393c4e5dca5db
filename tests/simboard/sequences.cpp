/*
 * Puts a simulated board on the port bus and drives it by hand through the register primitives.
 * start() comes first, because the free functions reach the board through the installed bus alone.
 * Filling, triggering and reading back all count on a preceding reset, which puts the address at
 * 0.
 */
#include "tests/simboard/sequences.h"

#include "board/board_config.h"
#include "board/memory_write_mode.h"
#include "board/registers.h"
#include "board/port_bus.h"
#include "tests/support/fixtures.h"

namespace jex::testing {

void SimBoardTest::TearDown() { ports::install_bus(nullptr); }

simboard::SimBoard& SimBoardTest::start(float oscillator_mhz, int channel_count) {
    use_default_config();
    board_config.oscillator_mhz = oscillator_mhz;
    board_config.channel_count = static_cast<std::int16_t>(channel_count);
    // The assignment frees the previous board, so the bus holds a dead pointer until the next
    // line; no port access may come between.
    board = std::make_unique<simboard::SimBoard>(board_config, board_ports);
    ports::install_bus(board.get());
    ControlByte = 0;
    StrobeByte = 0;
    set_trigger_duration_source(nullptr);
    board_init();
    return *board;
}

void reset_sequence() {
    set_clock_select(0);
    assert_reset();
    pulse_self_clock();
    release_reset();
}

void restart_board() {
    load_trigger(0x00, 0xFF);
    set_clock_select(0);
    assert_reset();
    pulse_self_clock();
    release_reset();
}

TriggerResult clock_until_trigger() {
    TriggerResult r{0, 0, 0};
    for (; r.count < 522; ++r.count) {
        self_clock_low();
        r.data = read_data();
        self_clock_high();
        r.status = read_address();
        if ((r.status & 0x4000) != 0)
            break;
    }
    return r;
}

void fill_memory(int count, std::uint8_t (*byte_at)(int)) {
    memory_write_mode();
    restart_board();
    for (int i = 0; i < count; ++i) {
        port_out(board_ports.port_b, byte_at(i));
        pulse_self_clock();
    }
    board_init();
    disable_write();
}

int clocks_window_count(std::int16_t code) {
    set_clock_select(code);
    assert_reset();
    // The window lasts from release_reset to clock 0, so an interrupt inside it would add counts.
    // At 40 MHz code 7 counts 60 periods of 50 ns.
    disable_interrupts();
    release_reset();
    set_clock_select(0);
    enable_interrupts();
    return read_address() & 0x3FFF;
}

Capture acquire(std::uint16_t pattern, std::uint16_t mask, std::int16_t code, int max_polls) {
    Capture c{};
    assert_reset();
    set_clock_select(0);
    pulse_self_clock();
    load_trigger(pattern, mask);
    enable_write();
    set_clock_select(code);
    release_reset();
    for (int poll = 0; poll < max_polls && (read_address() & 0x8000) != 0; ++poll) {
    }
    set_clock_select(0);
    c.final_status = read_address();
    disable_write();
    load_trigger(0x00, 0xFF);
    assert_reset();
    set_clock_select(0);
    pulse_self_clock();
    release_reset();
    // Rotates the stop address to the last sample. Stopped at 100, k is 8091: address 100 goes to
    // 8191 and address 101 to 0. The status had to be read before the reset cleared the count.
    c.k = 8191 - (c.final_status & 0x1FFF);
    for (int i = 0; i < 8192; ++i) {
        read_address();
        self_clock_low();
        c.samples[static_cast<std::size_t>((i + c.k) & 0x1FFF)] = read_data();
        self_clock_high();
    }
    return c;
}

} // namespace jex::testing
