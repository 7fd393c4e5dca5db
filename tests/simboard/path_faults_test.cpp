// Faults on the board's paths and clocks: shorted and open 8255 pins, a slow carry between the
// count's chips, a divider stage at the wrong ratio, an oscillator off its frequency, a reset
// that clears half the count, SELF taken on the wrong edge.
#include <gtest/gtest.h>

#include "board/board_config.h"
#include "board/memory_write_mode.h"
#include "board/port_bus.h"
#include "board/registers.h"
#include "platform/simboard/simboard.h"
#include "tests/simboard/sequences.h"

namespace jex::testing {
namespace {

using simboard::FaultKind;

using SimBoardPaths = SimBoardTest;

// Two pins wired together read low when either is driven low, on every path through them.
TEST_F(SimBoardPaths, ShortedPinsPullEachOtherLow) {
    auto& strobes = start();
    ASSERT_TRUE(strobes.inject({FaultKind::port_c_pins_shorted, 5, 0, 4}));
    set_clock_select(5);
    EXPECT_EQ(strobes.control_register(), 0x05);
    EXPECT_EQ(strobes.xd_register(), 0x05) << "the control latch's C4 pulse also pulsed C5";

    auto& outputs = start();
    ASSERT_TRUE(outputs.inject({FaultKind::port_a_pins_shorted, 1, 0, 0}));
    set_clock_select(1);
    EXPECT_EQ(outputs.control_register(), 0x00) << "S0 high, S1 low: both read low";
    set_clock_select(3);
    EXPECT_EQ(outputs.control_register(), 0x03);

    auto& inputs = start();
    ASSERT_TRUE(inputs.inject({FaultKind::port_b_pins_shorted, 0, 0, 1}));
    reset_sequence();
    for (int i = 0; i < 3; ++i) pulse_self_clock();
    EXPECT_EQ(read_address(), 0x8003);
    pulse_self_clock();
    EXPECT_EQ(read_address(), 0x8004);
    pulse_self_clock();
    EXPECT_EQ(read_address(), 0x8004) << "count 5: bit 0 high, bit 1 low";
}

// An open port B pin reads back what the 8255 last drove there (high before it ever drove it);
// the board sees the line float high.
TEST_F(SimBoardPaths, AnOpenPortBPinReadsItsLastLevel) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::port_b_pin_open, 2}));
    reset_sequence();
    EXPECT_EQ(read_address(), 0x8404);
    memory_write_mode();
    board_init();
    reset_sequence();
    EXPECT_EQ(read_address(), 0x8000) << "memory-write mode drove 00";
    fill_memory(2, [](int) { return std::uint8_t{0x00}; });
    EXPECT_EQ(sim.memory_word(0), 0x0404) << "the board saw bit 2 floating high";
}

// The carry into bit 8 needs longer than the 50 ns of oscillator / 2: the count's upper chips
// never move at that clock; SELF and the slower clocks carry.
TEST_F(SimBoardPaths, ASlowCarryIsLostOnlyAtTheFastestClock) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::count_carry_slow, 3}));
    EXPECT_EQ(clocks_window_count(7), 60 & 0x0F);
    EXPECT_EQ(clocks_window_count(6), 30);
    restart_board();
    for (int i = 0; i < 20; ++i) pulse_self_clock();
    EXPECT_EQ(read_address() & 0x3FFF, 20);
    EXPECT_EQ(sim.status_word() & 0x3FFF, 20);
}

TEST_F(SimBoardPaths, ClockFaultsScaleTheCounts) {
    struct Case {
        simboard::Fault fault;
        int counts[5];  // codes 7..3 in the clocks test's window
    };
    const Case cases[] = {
        {{FaultKind::divider_stage_wrong_ratio, 0}, {40, 20, 10, 5, 2}},  // every stage after it slower
        {{FaultKind::divider_stage_wrong_ratio, 4}, {60, 30, 15, 7, 2}},  // only /32, which divides by 48
        {{FaultKind::oscillator_wrong_frequency, 33}, {19, 9, 4, 2, 1}},
        {{FaultKind::oscillator_wrong_frequency, 300}, {180, 90, 45, 22, 11}},
    };
    for (const Case& c : cases) {
        auto& sim = start();
        ASSERT_TRUE(sim.inject(c.fault));
        for (int code = 7; code >= 3; --code) {
            const int count = clocks_window_count(static_cast<std::int16_t>(code));
            EXPECT_NEAR(count, c.counts[7 - code], 1) << "kind " << static_cast<int>(c.fault.kind) << " code " << code;
        }
    }
}

// The count powers up at 0a5c; a reset that reaches only the low chips leaves 0a00.
TEST_F(SimBoardPaths, ResetClearingOnlyTheLowByte) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::reset_clears_low_byte_only}));
    reset_sequence();
    EXPECT_EQ(read_address(), 0x8A00);
    for (int i = 0; i < 300; ++i) pulse_self_clock();
    reset_sequence();
    EXPECT_EQ(read_address(), 0x8B00) << "the carry into bit 8 stays";
}

// The count moves when SELF falls, so a read while SELF is low already sees the next word.
TEST_F(SimBoardPaths, SelfTakenOnItsFallingEdge) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::self_on_falling_edge}));
    fill_memory(4, [](int i) { return static_cast<std::uint8_t>(0x10 + i); });
    restart_board();
    self_clock_low();
    EXPECT_EQ(read_data(), 0x1111);
    self_clock_high();
    EXPECT_EQ(read_address() & 0x3FFF, 1);
}

} // namespace
} // namespace jex::testing
