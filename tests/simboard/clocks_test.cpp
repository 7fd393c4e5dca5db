// Clock selection: the divider chain, the oscillator setting, and the timer interrupt that
// lengthens an unmasked window.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "board/registers.h"
#include "board/port_bus.h"
#include "tests/simboard/sequences.h"

namespace jex::testing {
namespace {

using SimBoardClocks = SimBoardTest;

TEST_F(SimBoardClocks, DividedClocksHalveFromCodeSevenToThree) {
    start(40.0f);
    int counts[5];
    for (int code = 7; code >= 3; --code)
        counts[7 - code] = clocks_window_count(static_cast<std::int16_t>(code));
    EXPECT_EQ(counts[0], 60) << "three bus cycles at 20 MHz";
    for (int i = 1; i < 5; ++i) {
        EXPECT_GE(counts[i], counts[i - 1] / 2 - 1) << i;
        EXPECT_LE(counts[i], counts[i - 1] / 2 + 1) << i;
    }
}

TEST_F(SimBoardClocks, OscillatorFrequencyScalesTheCount) {
    start(10.0f);
    EXPECT_EQ(clocks_window_count(7), 15);
    start(33.0f);
    const int c = clocks_window_count(7);
    EXPECT_GE(c, 49);
    EXPECT_LE(c, 50);
}

TEST_F(SimBoardClocks, UnusableOscillatorGivesNoClockAndNoHang) {
    for (float mhz : {0.0f, -40.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(mhz);
        auto& sim = start(mhz);
        for (int code = 7; code >= 3; --code)
            EXPECT_EQ(clocks_window_count(static_cast<std::int16_t>(code)), 0);
        // An acquisition on it waits for ever; bounded here, it reads back a board at count 0.
        const Capture cap = acquire(0x00, 0xFF, 7, 50);
        EXPECT_EQ(cap.final_status, 0x8000);
        // SELF and the external clock still work.
        reset_sequence();
        pulse_self_clock();
        EXPECT_EQ(sim.status_word(), 0x8001);
        EXPECT_EQ(clocks_window_count(1), 3);
    }
}

TEST_F(SimBoardClocks, AbsurdOscillatorRunsWithoutHanging) {
    auto& sim = start(1e30f);
    const int count = clocks_window_count(7);
    EXPECT_EQ(count & 0x2000, 0x2000) << "wrapped many times over";
    const Capture cap = acquire(0x00, 0xFF, 7);
    EXPECT_EQ(cap.final_status & 0xC000, 0x4000);
    EXPECT_GT(sim.elapsed_ns(), 0u);
}

// The clocks-test window placed so that the timer interrupt falls due inside it: the first
// access at or after the due time is the second of the three counted bus cycles.
struct Window {
    int count;
    std::uint64_t spent_ns;
};

Window window_at_timer(simboard::SimBoard& sim, bool masked) {
    const std::uint64_t due = sim.next_timer_ns();
    while (sim.elapsed_ns() + 9500 < due)
        port_in(0x0000);  // one bus cycle each
    const std::uint64_t start_ns = sim.elapsed_ns();
    set_clock_select(7);
    assert_reset();
    if (masked)
        disable_interrupts();
    release_reset();
    set_clock_select(0);
    if (masked)
        enable_interrupts();
    const int count = read_address() & 0x3FFF;
    return {count, sim.elapsed_ns() - start_ns};
}

TEST_F(SimBoardClocks, TimerInterruptLengthensOnlyAnUnmaskedWindow) {
    auto& sim = start(40.0f);
    const Window open = window_at_timer(sim, false);
    EXPECT_EQ(open.count, 60 + 600) << "30 us stolen at 20 MHz";
    const Window masked = window_at_timer(sim, true);
    EXPECT_EQ(masked.count, 60);
    // Postponed, not lost: both runs of 17 bus cycles include the 30 us.
    EXPECT_EQ(open.spent_ns, 17000u + 30000u);
    EXPECT_EQ(masked.spent_ns, 17000u + 30000u);
}

TEST_F(SimBoardClocks, ClockCodeTwoMovesOnlyWithSelf) {
    auto& sim = start(40.0f);
    EXPECT_EQ(clocks_window_count(2), 0);
    reset_sequence();
    set_clock_select(2);
    pulse_self_clock();
    pulse_self_clock();
    EXPECT_EQ(sim.status_word(), 0x8002);
}

} // namespace
} // namespace jex::testing
