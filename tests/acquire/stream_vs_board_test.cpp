// The recording rule for streams against the simulated board's own acquisitions: the samples a
// board capture holds are the stream the board saw around its trigger, so feeding that stream
// to the rule must give the same buffer, valid range and trigger index as the board did.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/analyzer_state.h"
#include "board/board_config.h"
#include "board/registers.h"
#include "board/stream_recording.h"
#include "console/key_codes.h"
#include "platform/simboard/simboard.h"
#include "tests/support/fixtures.h"

namespace jex::analyzer {
namespace {

struct BoardCase {
    std::int16_t code;
    std::int16_t clocks;
    std::uint16_t pattern;
    std::uint16_t mask;
};

std::string case_name(const BoardCase& c) {
    char name[64];
    std::snprintf(name, sizeof name, "code%d_clocks%d_pattern%02x_mask%02x", c.code, c.clocks, c.pattern, c.mask);
    return name;
}
void PrintTo(const BoardCase& c, std::ostream* out) { *out << case_name(c); }

// The stream the board saw, as far as its capture tells: from the first sample when fewer than
// 4094 came before the trigger; else the 8192 samples the memory held, after a run-in of
// samples that cannot match (the board saw others there, none of which fired).
std::vector<std::uint16_t> stream_of(const AnalyzerState& s, std::uint16_t pattern) {
    std::vector<std::uint16_t> stream;
    if (s.first_valid != 1) {
        stream.assign(s.samples.begin() + s.first_valid, s.samples.begin() + 8191);
        return stream;
    }
    stream.assign(2 * kWarmupSamples, static_cast<std::uint16_t>(~pattern & 0xFF));
    stream.push_back(s.samples[8191]); // the oldest word: the memory's at the final address
    stream.insert(stream.end(), s.samples.begin(), s.samples.begin() + 8191);
    return stream;
}

class StreamVsBoardTest : public testing::ConsoleTest, public ::testing::WithParamInterface<BoardCase> {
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
    std::unique_ptr<simboard::SimBoard> board;
};

TEST_P(StreamVsBoardTest, TheSameStreamGivesTheSameCapture) {
    const BoardCase& c = GetParam();
    state.trigger_clocks = c.clocks;
    console.push_key(key::Esc); // only a safety net: a board that never stops fails the test
    console.key_waiting_delay = 5'000'000;
    acquire(c.pattern, c.mask, c.code);
    ASSERT_EQ(console.keys_left(), 1u) << "the board stopped by itself";

    static StreamRecording recording;
    clear_recording(recording); // a fresh memory, like the fresh board's
    arm_recording(recording, {c.pattern, c.mask, c.clocks, c.code});
    const std::vector<std::uint16_t> stream = stream_of(state, c.pattern);
    record_samples(recording, stream.data(), stream.size());
    ASSERT_EQ(recording_phase(recording), SourcePhase::done) << "the stream fires the trigger as the board did";
    static Capture capture;
    read_back_recording(recording, capture);
    EXPECT_EQ(capture.first_valid, state.first_valid);
    EXPECT_EQ(capture.last_valid, state.last_valid);
    for (int i = 0; i < kSampleCount; ++i)
        ASSERT_EQ(capture.samples[static_cast<std::size_t>(i)], state.samples[static_cast<std::size_t>(i)]) << "index " << i;
}

// Every don't-care fires after the warm-up (a short valid range); counter bits with the UART
// line come rarely enough at the fast clocks that the memory wraps before them.
INSTANTIATE_TEST_SUITE_P(Acquisitions, StreamVsBoardTest,
                         ::testing::Values(BoardCase{7, 1, 0xFF, 0xFF}, BoardCase{7, 2, 0xFF, 0xFF}, BoardCase{3, 2, 0xFF, 0xFF},
                                           BoardCase{7, 1, 0xEF, 0xE7}, BoardCase{7, 2, 0xEF, 0xE7}, BoardCase{6, 1, 0xEF, 0xE0},
                                           BoardCase{5, 2, 0xEF, 0xE0}, BoardCase{4, 1, 0xE0, 0xE0}, BoardCase{3, 1, 0xEF, 0xE7},
                                           BoardCase{3, 2, 0xEF, 0xE7}, BoardCase{1, 1, 0xEF, 0xE7}, BoardCase{1, 2, 0xEF, 0xE7}, BoardCase{1, 2, 0xF8, 0xF7}, BoardCase{7, 1, 0x6F, 0x0F}, BoardCase{7, 2, 0x6F, 0x0F}, BoardCase{6, 1, 0x6F, 0x00}, BoardCase{7, 2, 0x4F, 0x00}, BoardCase{5, 1, 0x6F, 0x0F}),
                         [](const auto& test) { return case_name(test.param); });

} // namespace
} // namespace jex::analyzer
