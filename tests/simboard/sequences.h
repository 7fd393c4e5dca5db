#pragma once
// A simulated board on the bus, driven through the real register primitives with the sequences
// the two programs use.
#include <array>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "platform/simboard/simboard.h"

namespace jex::testing {

class SimBoardTest : public ::testing::Test {
protected:
    void TearDown() override;
    // A fresh board at the default ports, installed and initialised with board_init.
    simboard::SimBoard& start(float oscillator_mhz = 40.0f, int channel_count = 16);
    std::unique_ptr<simboard::SimBoard> board;
};

struct TriggerResult {
    int count;
    std::uint16_t data;
    std::uint16_t status;
};

// set_clock_select(0), assert_reset, pulse_self_clock, release_reset.
void reset_sequence();
// All-don't-care trigger, clock 0, reset with one SELF pulse.
void restart_board();
// Up to 522 hand clocks until the triggered bit shows.
TriggerResult clock_until_trigger();
// Memory-write mode, restart, one byte per SELF pulse at addresses 0..count-1, back to run
// mode with writing disabled.
void fill_memory(int count, std::uint8_t (*byte_at)(int));
// The count one divided clock reaches in the window of the diagnostics' clocks test.
int clocks_window_count(std::int16_t code);

struct Capture {
    std::array<std::uint16_t, 8192> samples;
    std::uint16_t final_status;
    int k;
};
// Arm, wait for the stop (bounded by max_polls), read back rotated.
Capture acquire(std::uint16_t pattern, std::uint16_t mask, std::int16_t code, int max_polls = 100000);

} // namespace jex::testing
