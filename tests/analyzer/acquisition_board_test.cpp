// Whole acquisitions on the simulated board.
#include <string>

#include <gtest/gtest.h>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/main_menu.h"
#include "board/board_config.h"
#include "board/registers.h"
#include "console/key_codes.h"
#include "platform/simboard/simboard.h"
#include "tests/support/fixtures.h"

namespace jex::analyzer {
namespace {

class AcquisitionBoardTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        board = std::make_unique<simboard::SimBoard>(board_config, board_ports);
        ports::install_bus(board.get());
        set_start_values();
        set_trigger_duration_source(&state.trigger_clocks);
        update_sample_period();
        board_init();
    }
    static bool matches(std::uint16_t sample, std::uint16_t pattern, std::uint16_t mask) {
        return ((sample | mask) & 0xFF) == (pattern & 0xFF);
    }
    // Every memory word reached the buffer, rotated by some k (the final address is gone by now).
    void expect_whole_memory_read_back() {
        auto rotated_by = [&](int k) {
            for (int m = 0; m < kSampleCount; ++m)
                if (state.samples[static_cast<std::size_t>((m + k) & 0x1FFF)] != board->memory_word(m)) return false;
            return true;
        };
        bool found = false;
        for (int k = 0; k < kSampleCount && !found; ++k) found = rotated_by(k);
        EXPECT_TRUE(found) << "the buffer is not the board's memory in rotated order";
    }
    void expect_board_left_idle() {
        std::uint8_t stretch = state.trigger_clocks == 2 ? control::STCH : 0;
        EXPECT_EQ(board->control_register(), control::MR_N | control::TRIG | control::WR_N | stretch)
            << "clock 0, writing disabled, reset released";
        EXPECT_EQ(board->port_c() & strobe::SELF, strobe::SELF);
    }
    std::unique_ptr<simboard::SimBoard> board;
};

struct Capture {
    std::int16_t code;
    std::int16_t clocks;
};

// Readable in the test list instead of a byte dump.
void PrintTo(const Capture& c, std::ostream* out) { *out << "code " << c.code << ", " << c.clocks << " clock(s)"; }

class AcquisitionRunTest : public AcquisitionBoardTest, public ::testing::WithParamInterface<Capture> {};

TEST_P(AcquisitionRunTest, EndsByItselfWithTheTriggerSampleAt4094) {
    const Capture run = GetParam();
    state.trigger_clocks = run.clocks;
    // Counter bit 3 high while the UART line is low: both hold for several samples at every
    // clock, and the UART makes it rare enough that samples before the trigger must not match.
    const std::uint16_t pattern = 0x00EF, mask = 0x00E7;
    console.push_key(key::Esc); // only a safety net: a board that never stops fails the test
    console.key_waiting_delay = 5'000'000;
    acquire(pattern, mask, run.code);
    EXPECT_EQ(console.keys_left(), 1u) << "the board stopped by itself";
    EXPECT_EQ(state.last_valid, 8190);
    ASSERT_GE(state.first_valid, 1);
    EXPECT_TRUE(matches(state.samples[kTriggerIndex], pattern, mask)) << std::hex << state.samples[kTriggerIndex];
    if (run.clocks == 2) {
        EXPECT_TRUE(matches(state.samples[kTriggerIndex - 1], pattern, mask));
    }
    // The comparator looks from the sixth sample on: nothing there matched earlier.
    for (int i = state.first_valid + 5; i < kTriggerIndex - (run.clocks == 2 ? 1 : 0); ++i) {
        bool earlier = matches(state.samples[static_cast<std::size_t>(i)], pattern, mask) &&
                       (run.clocks == 1 || matches(state.samples[static_cast<std::size_t>(i - 1)], pattern, mask));
        ASSERT_FALSE(earlier && (run.clocks == 1 || i - 1 >= state.first_valid + 5)) << "earlier match at " << i;
    }
    expect_whole_memory_read_back();
    expect_board_left_idle();
    EXPECT_NE(console.text().find("TRIGGERED"), std::string::npos);
    EXPECT_NE(console.text().find("ACQUISITION COMPLETE LOADING DATA"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Clocks, AcquisitionRunTest,
                         ::testing::Values(Capture{7, 1}, Capture{7, 2}, Capture{6, 1}, Capture{5, 2}, Capture{4, 1}, Capture{3, 1},
                                           Capture{3, 2}, Capture{1, 1}, Capture{1, 2}),
                         [](const auto& test) {
                             return "code" + std::to_string(test.param.code) + "_clocks" + std::to_string(test.param.clocks);
                         });

TEST_F(AcquisitionBoardTest, ATriggerThatNeverFiresIsEndedByEsc) {
    ASSERT_TRUE(board->inject({simboard::FaultKind::comparator_output_stuck, 0, 0}));
    console.push_key(key::Esc);
    console.key_waiting_delay = 1500; // the user waits a while, then gives up
    acquire(0x00FF, 0x00FE, 7);       // needs bit 0 high: never seen
    EXPECT_EQ(console.keys_left(), 0u);
    // 1500 looks back to back take some 8 ms of the board's time; a wait that pauses between
    // them lets the board record on for most of a second.
    EXPECT_GT(board->elapsed_ns(), 400'000'000u) << "the wait did not pause between its looks";
    EXPECT_EQ(console.text().find("TRIGGERED"), std::string::npos);
    EXPECT_EQ(state.first_valid, 1) << "memory wrapped while waiting";
    EXPECT_EQ(state.last_valid, 8190);
    expect_whole_memory_read_back();
    expect_board_left_idle();
}

TEST_F(AcquisitionBoardTest, EscAtOnceGivesAShortRangeAndAStoppedBoard) {
    console.push_key(key::Esc);
    acquire(0x00FF, 0x00FF, 1);
    EXPECT_EQ(state.last_valid, 8190);
    EXPECT_GT(state.first_valid, 8000) << "only the clocks of one poll were recorded";
    expect_board_left_idle();
}

// A clock code from a capture file that the clock menu does not offer is never put on the
// board: F4 asks for a clock first, and the acquisition runs (and is timed) with the one chosen.
TEST_F(AcquisitionBoardTest, AnUnofferedClockCodeAsksForAClockBeforeAcquiring) {
    for (std::int16_t code : {2, 9, 15}) {
        SCOPED_TRACE(code);
        state.clock_code = code;
        console.screen().clear();
        std::string clock_menu;
        console.on_read = [&](const screen::ScriptBackend& b) {
            if (b.keys_left() == 2) clock_menu = b.text();
        };
        console.push_keys({key::F4, key::F2, key::F10});
        console.key_waiting_delay = 1 << 30; // F10 is pressed after the acquisition
        main_menu();
        console.on_read = nullptr;
        EXPECT_NE(clock_menu.find("JEX LOGIC ANALYZER CLOCK SELECTION"), std::string::npos) << clock_menu;
        EXPECT_EQ(state.clock_code, clock_code::DIV4);
        EXPECT_FLOAT_EQ(state.sample_period, 0.1f);
        EXPECT_EQ(state.last_valid, 8190) << "the acquisition ran to its end";
        EXPECT_EQ(console.keys_left(), 0u);
    }
}

} // namespace
} // namespace jex::analyzer
