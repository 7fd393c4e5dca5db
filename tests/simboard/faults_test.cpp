// The simulated board's faults behave as the part they name would: what the board shows with
// each, checked through the register primitives. Which self-test reports which fault is the
// fault table's business (tests/diagnostics).
#include <vector>

#include <gtest/gtest.h>

#include "board/board_config.h"
#include "board/registers.h"
#include "board/port_bus.h"
#include "platform/simboard/simboard.h"
#include "tests/simboard/sequences.h"

namespace jex::testing {
namespace {

using simboard::Fault;
using simboard::FaultKind;

std::uint8_t low_byte(int i) { return static_cast<std::uint8_t>(i & 0xFF); }

// SELF clocks after the trigger until bit 15 clears; -1 if it has not after 20000.
int clocks_until_stop() {
    // The status is read before each pulse, so n counts the clocks already given: 0 means the
    // board had stopped before the first one.
    for (int n = 0; n <= 20000; ++n) {
        if ((read_address() & 0x8000) == 0) return n;
        pulse_self_clock();
    }
    return -1;
}

// The all-don't-care trigger on a reset board: the clock of the trigger, then the stop.
struct TriggerAndStop {
    // Clocks given before the one that showed the triggered bit, so 5 means the sixth clock; 522
    // means no trigger came.
    int trigger_count;
    int stop_after;
};
TriggerAndStop trigger_and_stop() {
    restart_board();
    const TriggerResult r = clock_until_trigger();
    return {r.count, clocks_until_stop()};
}

using SimBoardFaults = SimBoardTest;

TEST_F(SimBoardFaults, HealthyBoardTriggersAfterWarmupAndStops4096ClocksLater) {
    start();
    const TriggerAndStop healthy = trigger_and_stop();
    EXPECT_EQ(healthy.trigger_count, 5);
    EXPECT_EQ(healthy.stop_after, 4096);
}

// A counter stage stuck at 1 makes the carry above it come twice as often: about half the
// length; stuck at 0, the end never comes. Likewise the warm-up counter.
TEST_F(SimBoardFaults, CounterBitsStuckChangeTheStopAndTheWarmup) {
    struct Case {
        Fault fault;
        int trigger_count, stop_after;
    };
    // With bit 12 stuck at 1 the board has already stopped when the trigger shows, so the first
    // status read gives 0. With bit 4 stuck at 0 the clocks run out and the result is -1.
    for (Case c : {Case{{FaultKind::stop_counter_bit_stuck, 0, 1}, 5, 2048}, Case{{FaultKind::stop_counter_bit_stuck, 11, 1}, 5, 2048},
                   Case{{FaultKind::stop_counter_bit_stuck, 12, 1}, 5, 0}, Case{{FaultKind::stop_counter_bit_stuck, 4, 0}, 5, -1},
                   Case{{FaultKind::warmup_counter_bit_stuck, 2, 1}, 1, 4096}, Case{{FaultKind::warmup_counter_bit_stuck, 0, 1}, 2, 4096},
                   Case{{FaultKind::warmup_counter_bit_stuck, 1, 0}, 522, -1}}) {
        auto& sim = start();
        ASSERT_TRUE(sim.inject(c.fault));
        const TriggerAndStop got = trigger_and_stop();
        EXPECT_EQ(got.trigger_count, c.trigger_count) << "index " << c.fault.index << " level " << c.fault.level;
        // 522 is the limit of clock_until_trigger, reached when no trigger came; there is then no
        // trigger to count the stop from.
        if (got.trigger_count < 522) {
            EXPECT_EQ(got.stop_after, c.stop_after) << "index " << c.fault.index << " level " << c.fault.level;
        }
    }
}

// The count's faults as the status word shows them.
TEST_F(SimBoardFaults, CountFaultsAsTheStatusWordShowsThem) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::count_carry_broken, 3}));
    restart_board();
    for (int i = 0; i < 20; ++i) pulse_self_clock();
    // The mask drops the triggered bit 14 and the running bit 15. Without the carry out of bit 3
    // the low four bits wrap at 16, so 20 clocks show 4.
    EXPECT_EQ(read_address() & 0x3FFF, 20 % 16) << "bits above 3 never move";

    // start() destroys the board that sim refers to, so sim must not be used from here on; the
    // same goes for each later start().
    auto& twice = start();
    ASSERT_TRUE(twice.inject({FaultKind::self_counts_twice}));
    restart_board();
    for (int i = 0; i < 10; ++i) pulse_self_clock();
    EXPECT_EQ(read_address() & 0x3FFF, 20);

    auto& toggling = start();
    ASSERT_TRUE(toggling.inject({FaultKind::wrap_not_sticky}));
    restart_board();
    // 8192 clocks run once through the 13 address bits and carry into bit 13; the second pass
    // carries again and toggles it back.
    for (int i = 0; i < 8192; ++i) pulse_self_clock();
    EXPECT_EQ(read_address() & 0x3FFF, 0x2000);
    for (int i = 0; i < 8192; ++i) pulse_self_clock();
    EXPECT_EQ(read_address() & 0x3FFF, 0x0000) << "a sticky bit 13 would still be set";

    auto& status = start();
    ASSERT_TRUE(status.inject({FaultKind::status_bit_stuck, 15, 0}));
    reset_sequence();
    EXPECT_EQ(read_address(), 0x0000);
}

// The count's flip-flops power up anywhere; only a reset that works clears them.
TEST_F(SimBoardFaults, PowerUpCountShowsWhenResetDoesNotClearIt) {
    // The healthy reading comes first, count 0 with bit 15 set. The faulty boards need only differ
    // from it, so their exact power-up count does not matter unless it is 0.
    start();
    reset_sequence();
    EXPECT_EQ(read_address(), 0x8000);
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::reset_keeps_count}));
    reset_sequence();
    EXPECT_NE(read_address(), 0x8000);
    auto& never_reset = start();
    // Control bit 7 is 1 while reset is released; held there, assert_reset has no effect.
    ASSERT_TRUE(never_reset.inject({FaultKind::control_bit_stuck, 7, 1}));
    reset_sequence();
    EXPECT_NE(read_address(), 0x8000);
}

// A dead stage silences its own output and all after it; a dead oscillator silences all.
TEST_F(SimBoardFaults, DeadDividerStagesAndOscillator) {
    auto& sim = start();
    // Stage s feeds clock code 7 - s: with stage 2 dead, codes 7 and 6 still count 60 and 30,
    // while 5 and everything slower stand still.
    ASSERT_TRUE(sim.inject({FaultKind::divider_stage_dead, 2}));
    EXPECT_EQ(clocks_window_count(7), 60);
    EXPECT_EQ(clocks_window_count(6), 30);
    EXPECT_EQ(clocks_window_count(5), 0);
    EXPECT_EQ(clocks_window_count(3), 0);
    auto& dead = start();
    ASSERT_TRUE(dead.inject({FaultKind::oscillator_dead}));
    EXPECT_EQ(clocks_window_count(7), 0);
}

// Latch and register faults: what the board holds after a load.
TEST_F(SimBoardFaults, RegisterAndPinFaultsAsTheBoardHoldsThem) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::pattern_bit_stuck, 3, 1}));
    // The pattern passes through XD before the mask is left there, so a stuck pattern bit does not
    // disturb the mask, but a stuck XD bit spoils both.
    load_trigger(0x00, 0x0F);
    EXPECT_EQ(sim.pattern_register(), 0x08);
    EXPECT_EQ(sim.xd_register(), 0x0F);

    auto& xd = start();
    ASSERT_TRUE(xd.inject({FaultKind::xd_bit_stuck, 0, 0}));
    load_trigger(0xFF, 0xFF);
    EXPECT_EQ(xd.pattern_register(), 0xFE) << "the pattern is copied from XD";
    EXPECT_EQ(xd.xd_register(), 0xFE);

    auto& pin = start();
    ASSERT_TRUE(pin.inject({FaultKind::port_a_pin_stuck, 6, 0}));
    // The pattern is copied when TRIG rises. 0x00 shows that no copy took place: a copy over the
    // faulty pin would have left 0x1A.
    load_trigger(0x5A, 0x00);
    EXPECT_EQ(pin.control_register() & 0x40, 0) << "TRIG never rises";
    EXPECT_EQ(pin.pattern_register(), 0x00);

    auto& strobe = start();
    ASSERT_TRUE(strobe.inject({FaultKind::port_c_pin_stuck, 4, 0}));
    set_clock_select(5);
    EXPECT_EQ(strobe.control_register(), 0x00) << "C4 never falls: nothing is latched";
}

TEST_F(SimBoardFaults, MemoryFaultsAsTheDataPathDeliversThem) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::memory_data_bit_stuck, 3, 1}));
    ASSERT_TRUE(sim.inject({FaultKind::memory_data_bits_shorted, 8, 0, 15}));
    // The byte goes to both halves of the word. Word 1 is written as 0x8080; the short clears bit
    // 15, giving 0x0080, and the stuck bit 3 makes it 0x0088.
    fill_memory(4, [](int i) { return static_cast<std::uint8_t>(i == 1 ? 0x80 : 0x00); });
    EXPECT_EQ(sim.memory_word(0), 0x0008);
    EXPECT_EQ(sim.memory_word(1), 0x0088) << "bit 15 (1) AND bit 8 (0) reads 0 on both lines";

    auto& lines = start();
    ASSERT_TRUE(lines.inject({FaultKind::memory_address_line_stuck, 2, 1}));
    // Two addresses share a cell and the later write wins: 1 and 5 both reach cell 5, which gets 1
    // and then 5, so both read 0x0505.
    fill_memory(8, low_byte);
    for (int a = 0; a < 8; ++a) EXPECT_EQ(lines.memory_word(a), (a | 4) * 0x0101) << "address " << a << " is cell " << (a | 4);

    auto& bridged = start();
    ASSERT_TRUE(bridged.inject({FaultKind::memory_address_lines_bridged, 0, 0, 1}));
    fill_memory(4, low_byte);
    EXPECT_EQ(bridged.memory_word(1), 0x0202) << "lines 0 and 1 read 0 unless both are 1: addresses 0..2 share cell 0";
    EXPECT_EQ(bridged.memory_word(3), 0x0303);

    auto& chip = start();
    ASSERT_TRUE(chip.inject({FaultKind::ram_chip_dead, 1}));
    // Address 2, level 1, bit 0: the 0x02 written there reads 0x03.
    ASSERT_TRUE(chip.inject({FaultKind::memory_cell_stuck, 2, 1, 0}));
    fill_memory(4, low_byte);
    EXPECT_EQ(chip.memory_word(1), 0xFF01) << "nothing drives the dead chip's byte";
    EXPECT_EQ(chip.memory_word(2), 0xFF03);

    auto& no_write = start();
    ASSERT_TRUE(no_write.inject({FaultKind::write_enable_dead}));
    fill_memory(4, [](int) { return std::uint8_t{0x5A}; });
    EXPECT_EQ(no_write.memory_word(2), 0x0000);
}

TEST_F(SimBoardFaults, FaultsCombineClearAndBadOnesAreRefused) {
    auto& sim = start();
    ASSERT_TRUE(sim.inject({FaultKind::comparator_output_stuck, 0, 0}));
    ASSERT_TRUE(sim.inject({FaultKind::reset_keeps_count}));
    // The stuck comparator keeps the trigger from coming, so the count runs to its limit;
    // clear_faults must then lift both faults on the same board.
    EXPECT_EQ(trigger_and_stop().trigger_count, 522);
    sim.clear_faults();
    EXPECT_EQ(trigger_and_stop().trigger_count, 5);
    // Refused are an index outside the part's range, a bit shorted to itself, a level other than 0
    // or 1, a level on a fault that takes none, and values that are no fault kind.
    for (const Fault& f : {Fault{FaultKind::count_bit_stuck, 13, 0}, Fault{FaultKind::memory_data_bit_stuck, -1, 1},
                           Fault{FaultKind::memory_address_line_stuck, 13, 1}, Fault{FaultKind::divider_stage_dead, 5},
                           Fault{FaultKind::comparator_input_stuck, 8, 0}, Fault{FaultKind::memory_data_bits_shorted, 3, 0, 3},
                           Fault{FaultKind::xd_bit_stuck, 2, 2}, Fault{FaultKind::write_enable_dead, 0, 1},
                           Fault{FaultKind::kind_count}, Fault{static_cast<FaultKind>(99)}})
        EXPECT_FALSE(sim.inject(f)) << "kind " << static_cast<int>(f.kind) << " index " << f.index;
    // A refused fault must leave nothing behind: the board still counts as a healthy one.
    const TriggerAndStop healthy = trigger_and_stop();
    EXPECT_EQ(healthy.trigger_count, 5);
    EXPECT_EQ(healthy.stop_after, 4096);
    EXPECT_TRUE(sim.inject({})) << "no fault at all is a valid request";
}

} // namespace
} // namespace jex::testing
