// The loopback plug: port A's lines on input channels 0..7 and, the other way round, 15..8;
// SELF on the external clock input. Dead input buffers and a dead external clock input.
#include <gtest/gtest.h>

#include "board/board_config.h"
#include "board/port_bus.h"
#include "board/registers.h"
#include "platform/simboard/simboard.h"
#include "tests/simboard/sequences.h"

namespace jex::testing {
namespace {

using simboard::FaultKind;

using SimBoardPlug = SimBoardTest;

// Records the bytes on port A with SELF as the clock; the words stored, from address 0.
std::vector<std::uint16_t> record_from_port_a(simboard::SimBoard& sim, std::initializer_list<std::uint8_t> bytes) {
    reset_sequence();
    load_trigger(0x00, 0xFF);
    enable_write();
    for (std::uint8_t b : bytes) {
        port_out(board_ports.port_a, b);
        pulse_self_clock();
    }
    disable_write();
    std::vector<std::uint16_t> words;
    for (int i = 0; i < static_cast<int>(bytes.size()); ++i) words.push_back(sim.memory_word(i));
    return words;
}

TEST_F(SimBoardPlug, PortADrivesBothHalvesOfTheInputs) {
    auto& sim = start();
    sim.fit_loopback_plug(true);
    EXPECT_EQ(record_from_port_a(sim, {0x01, 0x80, 0x5A, 0x00}),
              (std::vector<std::uint16_t>{0x8001, 0x0180, 0x5A5A, 0x0000}));

    auto& eight = start(40.0f, 8);
    eight.fit_loopback_plug(true);
    EXPECT_EQ(record_from_port_a(eight, {0x01, 0x0F}), (std::vector<std::uint16_t>{0xFF01, 0xFF0F}));

    auto& unplugged = start();
    EXPECT_NE(record_from_port_a(unplugged, {0x01, 0x80, 0x5A, 0x00}),
              (std::vector<std::uint16_t>{0x8001, 0x0180, 0x5A5A, 0x0000})) << "the probes see the signal source";
}

TEST_F(SimBoardPlug, ADeadInputBufferHoldsItsChannel) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::input_buffer_dead, 3, 0}));
    ASSERT_TRUE(sim.inject({FaultKind::input_buffer_dead, 12, 1}));
    sim.fit_loopback_plug(true);
    EXPECT_EQ(record_from_port_a(sim, {0xFF, 0x00}), (std::vector<std::uint16_t>{0xFFF7, 0x1000}));
}

// With clock code 1 every SELF pulse is one clock through the plug, and the signal source's
// external clock is no longer seen; a dead input counts nothing either way.
TEST_F(SimBoardPlug, SelfClocksTheExternalInput) {
    auto& sim = start();
    sim.fit_loopback_plug(true);
    restart_board();
    set_clock_select(1);
    for (int i = 0; i < 10; ++i) pulse_self_clock();
    EXPECT_EQ(read_address() & 0x3FFF, 10);
    bus_idle(1'000'000);
    EXPECT_EQ(read_address() & 0x3FFF, 10);

    auto& dead = start();
    ASSERT_TRUE(dead.inject({FaultKind::external_clock_input_dead, 0, 1}));
    EXPECT_EQ(clocks_window_count(1), 0);
    dead.fit_loopback_plug(true);
    restart_board();
    set_clock_select(1);
    for (int i = 0; i < 10; ++i) pulse_self_clock();
    EXPECT_EQ(read_address() & 0x3FFF, 0);
}

} // namespace
} // namespace jex::testing
