// The 8255 in front of the board: mode words, bit set/reset of port C, undriven lines.
#include <gtest/gtest.h>

#include "board/board_config.h"
#include "board/memory_write_mode.h"
#include "board/registers.h"
#include "board/port_bus.h"
#include "tests/simboard/sequences.h"

namespace jex::testing {
namespace {

using SimBoardPpi = SimBoardTest;

TEST_F(SimBoardPpi, BitSetResetOfPortCStrobesLikeAPortCWrite) {
    auto& sim = start();
    port_out(board_ports.port_a, 0x85);
    port_out(board_ports.port_cntrl, 0x08);  // C4 reset: latches port A
    EXPECT_EQ(sim.control_register(), 0x85);
    EXPECT_EQ(sim.port_c(), 0xEF);
    port_out(board_ports.port_cntrl, 0x09);  // C4 set
    port_out(board_ports.port_a, 0x33);
    port_out(board_ports.port_cntrl, 0x0A);  // C5 reset: latches XD
    EXPECT_EQ(sim.xd_register(), 0x33);
    EXPECT_EQ(sim.control_register(), 0x85);
    EXPECT_EQ(sim.mode_word(), 0x82) << "a set/reset word is not a mode word";
}

TEST_F(SimBoardPpi, UndrivenPortsFloatAndStrobeNothingUntilDrivenAgain) {
    auto& sim = start();
    reset_sequence();
    port_out(board_ports.port_a, 0x11);
    port_out(board_ports.port_cntrl, 0x9B);  // all inputs
    port_out(board_ports.port_c, 0x00);      // latched, not driven
    EXPECT_EQ(sim.control_register(), 0x80);
    EXPECT_EQ(port_in(board_ports.port_a), 0xFF);
    EXPECT_EQ(port_in(board_ports.port_c), 0xFF);
    // Outputs again: the kept latches drive the lines, and C4 and C5 fall.
    port_out(board_ports.port_cntrl, 0x80);
    EXPECT_EQ(sim.control_register(), 0x11);
    EXPECT_EQ(sim.xd_register(), 0x11);
    EXPECT_EQ(port_in(board_ports.port_c), 0x00);
}

TEST_F(SimBoardPpi, MemoryWriteHalvesFollowTheirSelects) {
    auto& sim = start();
    memory_write_mode();
    restart_board();
    const std::uint8_t selects[] = {0xFC, 0xFE, 0xFD, 0xFF};  // both, low only, high only, none
    for (std::uint8_t c : selects) {
        StrobeByte = c;
        port_out(board_ports.port_b, 0x42);
        pulse_self_clock();
    }
    EXPECT_EQ(sim.memory_word(0), 0x4242);
    EXPECT_EQ(sim.memory_word(1), 0xFF42);
    EXPECT_EQ(sim.memory_word(2), 0x42FF);
    EXPECT_EQ(sim.memory_word(3), 0xFFFF);
}

} // namespace
} // namespace jex::testing
