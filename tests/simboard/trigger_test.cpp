// The trigger comparator, the stop after the trigger and a whole acquisition.
#include <gtest/gtest.h>

#include "board/board_config.h"
#include "board/registers.h"
#include "board/port_bus.h"
#include "platform/simboard/simboard.h"
#include "tests/simboard/sequences.h"

namespace jex::testing {
namespace {

using SimBoardTrigger = SimBoardTest;

std::uint8_t low_byte(int i) { return static_cast<std::uint8_t>(i & 0xFF); }

TEST_F(SimBoardTrigger, DontCareTriggerAfterFiveClocksOrSixWithStretch) {
    start();
    fill_memory(513, low_byte);
    reset_sequence();
    load_trigger(0xFF, 0xFF);
    clear_stretch();
    const TriggerResult one = clock_until_trigger();
    EXPECT_EQ(one.count, 5);
    EXPECT_EQ(one.data, 0x0505);
    EXPECT_EQ(one.status, 0xC006);

    assert_reset();
    pulse_self_clock();
    release_reset();
    load_trigger(0xFF, 0xFF);
    set_stretch();
    EXPECT_EQ(clock_until_trigger().count, 6);
}

TEST_F(SimBoardTrigger, EveryPatternTriggersAtItsOwnCount) {
    start();
    fill_memory(513, low_byte);
    for (int p = 0; p < 256; ++p) {
        disable_write();
        reset_sequence();
        clear_stretch();
        load_trigger(static_cast<std::uint16_t>(p), 0x00);
        const TriggerResult r = clock_until_trigger();
        const int expected = p >= 5 ? p : 256 + p;
        ASSERT_EQ(r.count, expected) << "pattern " << p;
        ASSERT_EQ(r.data & 0xFF, p);
        ASSERT_EQ(r.status & 0x0FFF, expected + 1);
        ASSERT_LE(r.status & 0x0FFF, 261);
    }
    // The last trigger (pattern 255, count 255) ends the recording within 4098 clocks.
    for (int i = 0; i < 4098; ++i)
        pulse_self_clock();
    EXPECT_EQ(read_address() & 0x8000, 0);
}

TEST_F(SimBoardTrigger, StretchNeedsTwoConsecutiveMatches) {
    // Pattern 0x07 appears once every 256 words, never twice in a row, so with STCH the
    // trigger never comes; a fill of 7s triggers one clock later than without STCH.
    start();
    fill_memory(513, low_byte);
    reset_sequence();
    load_trigger(0x07, 0x00);
    set_stretch();
    EXPECT_EQ(clock_until_trigger().count, 522);

    fill_memory(513, [](int i) { return static_cast<std::uint8_t>(i < 20 ? 0 : 7); });
    for (bool stretch : {false, true}) {
        reset_sequence();
        load_trigger(0x07, 0x00);
        stretch ? set_stretch() : clear_stretch();
        EXPECT_EQ(clock_until_trigger().count, stretch ? 21 : 20);
    }
}

TEST_F(SimBoardTrigger, RecordsExactly4096ClocksAfterTheTriggerThenTheOscillatorStops) {
    auto& sim = start();
    restart_board();  // all don't care: the sixth clock triggers
    for (int i = 0; i < 6; ++i)
        pulse_self_clock();
    ASSERT_EQ(read_address(), 0xC006);
    for (int i = 0; i < 4095; ++i)
        pulse_self_clock();
    EXPECT_EQ(read_address(), 0xC000 | (6 + 4095)) << "still recording one clock before the end";
    pulse_self_clock();
    const std::uint16_t stopped = read_address();
    EXPECT_EQ(stopped, 0x4000 | (6 + 4096));
    // Stopped: the oscillator no longer counts, SELF still does.
    set_clock_select(7);
    for (int i = 0; i < 100; ++i)
        read_address();
    EXPECT_EQ(sim.status_word(), stopped);
    set_clock_select(0);
    pulse_self_clock();
    EXPECT_EQ(sim.status_word(), stopped + 1);
}

struct AcquireCase {
    const char* name;
    std::uint16_t pattern, mask;
    std::int16_t code;
    int channels;
};

TEST_F(SimBoardTrigger, AcquisitionPutsTheTriggeringSampleAt4094) {
    const AcquireCase cases[] = {
        {"don't care, osc/2", 0x00, 0xFF, 7, 16},
        {"counter 9, osc/2", 0x09, 0xF0, 7, 16},
        {"counter 9, osc/32", 0x09, 0xF0, 3, 16},
        {"counter 3 with UART low, external", 0x03, 0xE0, 1, 16},
        {"counter 12, osc/4, 8 channels", 0x0C, 0xF0, 6, 8},
    };
    for (const AcquireCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto& sim = start(40.0f, c.channels);
        const Capture cap = acquire(c.pattern, c.mask, c.code);
        ASSERT_EQ(cap.final_status & 0xC000, 0x4000) << "stopped and triggered";
        const std::uint16_t at_trigger = cap.samples[4094];
        EXPECT_EQ((at_trigger & 0xFF & ~c.mask), c.pattern & ~c.mask);
        if (c.channels == 8) {
            EXPECT_EQ(at_trigger >> 8, 0xFF);
        }
        // The memory holds the rotated capture: memory address m sits at (m + k) & 0x1FFF.
        EXPECT_EQ(sim.memory_word((4094 - cap.k) & 0x1FFF), at_trigger);
        // Nothing before the trigger matched (past the warm-up), for a one-clock trigger.
        if (c.mask != 0xFF) {
            const int first = (cap.final_status & 0x2000) ? 1 : cap.k;
            for (int i = first + 5; i < 4094; ++i)
                ASSERT_NE(cap.samples[static_cast<std::size_t>(i)] & 0xFF & ~c.mask, c.pattern & ~c.mask) << i;
        }
    }
}

TEST_F(SimBoardTrigger, ExternalClockRecordsOneSamplePerCounterStep) {
    start();
    const Capture cap = acquire(0x00, 0xFF, 1);
    ASSERT_EQ(cap.final_status & 0x8000, 0);
    for (int i = 4094; i < 8190; ++i)
        ASSERT_EQ((cap.samples[static_cast<std::size_t>(i)] + 1) & 0x0F, cap.samples[static_cast<std::size_t>(i + 1)] & 0x0F) << i;
}

} // namespace
} // namespace jex::testing
