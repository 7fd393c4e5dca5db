// The board's recording rule over a stream of samples, on streams made by hand: where the
// trigger fires, what the read-back puts where, and that the way the stream is cut into packets
// changes nothing.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/stream_recording.h"

namespace jex {
namespace {

constexpr std::uint16_t kNoMatch = 0x0000; // the tests' patterns all need bit 7 high

struct Fed {
    Capture capture;
    std::size_t taken = 0; // samples the recording took before it stopped
    SourcePhase phase = SourcePhase::waiting;
};

// Feeds `stream` in packets of `packet` samples until the recording stops or the stream ends.
Fed feed(const std::vector<std::uint16_t>& stream, ArmRequest request, std::size_t packet = 4096) {
    static StreamRecording recording;
    clear_recording(recording);
    arm_recording(recording, request);
    Fed fed;
    for (std::size_t at = 0; at < stream.size() && recording_phase(recording) != SourcePhase::done; at += packet) {
        const std::size_t n = std::min(packet, stream.size() - at);
        fed.taken += record_samples(recording, stream.data() + at, n);
    }
    fed.phase = recording_phase(recording);
    read_back_recording(recording, fed.capture);
    return fed;
}

// A stream of non-matching samples, numbered in the high byte so each one can be told apart,
// with matching samples (0x80 low byte) at the given positions.
std::vector<std::uint16_t> stream_with_matches(std::size_t length, std::vector<std::size_t> matches) {
    std::vector<std::uint16_t> s(length);
    for (std::size_t i = 0; i < length; ++i) s[i] = static_cast<std::uint16_t>(((i & 0xFF) << 8) | kNoMatch);
    for (std::size_t m : matches) s[m] = static_cast<std::uint16_t>(s[m] | 0x80);
    return s;
}

struct TriggerCase {
    const char* name;
    std::vector<std::size_t> matches;
    std::int16_t clocks;
    long fires_at; // -1: never
};

void PrintTo(const TriggerCase& c, std::ostream* out) { *out << c.name; }

class TriggerPlacementTest : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerPlacementTest, FiresOnTheFirstMatchTheBoardWouldSeeAndPlacesItAt4094) {
    const TriggerCase& c = GetParam();
    const std::vector<std::uint16_t> stream = stream_with_matches(20000, c.matches);
    const Fed fed = feed(stream, {0x0080, 0x007F, c.clocks, 7});
    if (c.fires_at < 0) {
        EXPECT_EQ(fed.phase, SourcePhase::waiting);
        EXPECT_EQ(fed.taken, stream.size());
        return;
    }
    const auto t = static_cast<std::size_t>(c.fires_at);
    ASSERT_EQ(fed.phase, SourcePhase::done);
    EXPECT_EQ(fed.taken, t + 1 + 4096) << "the triggering sample and 4096 after it";
    EXPECT_EQ(fed.capture.last_valid, 8190);
    EXPECT_EQ(fed.capture.first_valid, t >= 4095 ? 1 : static_cast<int>(4094 - t));
    for (int i = fed.capture.first_valid; i <= 8190; ++i)
        ASSERT_EQ(fed.capture.samples[static_cast<std::size_t>(i)], stream[t + static_cast<std::size_t>(i) - 4094]) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, TriggerPlacementTest,
    ::testing::Values(TriggerCase{"first_sample_looked_at", {5}, 1, 5},
                      TriggerCase{"warm_up_matches_are_not_seen", {0, 2, 4, 9}, 1, 9},
                      TriggerCase{"two_clocks_need_a_pair", {7, 9, 12, 13}, 2, 13},
                      TriggerCase{"a_pair_across_the_warm_up_counts_from_its_second_half", {4, 5, 6}, 2, 6},
                      TriggerCase{"a_pair_in_the_warm_up_is_not_seen", {3, 4, 8}, 2, -1},
                      TriggerCase{"exactly_4094_before_the_trigger", {4094}, 1, 4094},
                      TriggerCase{"one_more_and_the_memory_has_wrapped", {4095}, 1, 4095},
                      TriggerCase{"long_before_the_trigger", {15000}, 1, 15000},
                      TriggerCase{"long_before_a_pair", {12000, 12001}, 2, 12001}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(StreamRecording, EveryDontCareFiresOnTheSixthOrSeventhSample) {
    const std::vector<std::uint16_t> stream = stream_with_matches(9000, {});
    for (std::int16_t clocks : {1, 2}) {
        const Fed fed = feed(stream, {0x00FF, 0x00FF, clocks, 7});
        const int t = clocks == 2 ? 6 : 5;
        EXPECT_EQ(fed.capture.first_valid, 4094 - t) << clocks;
        EXPECT_EQ(fed.capture.samples[4094], stream[static_cast<std::size_t>(t)]) << clocks;
    }
}

TEST(StreamRecording, OnlyTheLowByteAndTheCaredBitsCount) {
    // Pattern 1X0X XXXX: bit 7 high, bit 5 low. The high byte never matters.
    std::vector<std::uint16_t> stream(9000, 0xFF7F);
    stream[100] = 0x00A0; // bit 5 high: no match
    stream[200] = 0xFF9F; // a match, whatever the high byte and the don't-care bits say
    const Fed fed = feed(stream, {0x00DF, 0x005F, 1, 7});
    EXPECT_EQ(fed.capture.first_valid, 4094 - 200);
    EXPECT_EQ(fed.capture.samples[4094], 0xFF9F);
}

TEST(StreamRecording, HowTheStreamIsCutIntoPacketsChangesNothing) {
    const std::vector<std::uint16_t> stream = stream_with_matches(30000, {7, 9000, 9001, 20000});
    for (std::int16_t clocks : {1, 2}) {
        const Fed whole = feed(stream, {0x0080, 0x007F, clocks, 7}, stream.size());
        for (std::size_t packet : {1u, 5u, 6u, 7u, 4093u, 8192u, 8193u}) {
            const Fed cut = feed(stream, {0x0080, 0x007F, clocks, 7}, packet);
            EXPECT_EQ(cut.taken, whole.taken) << packet;
            EXPECT_EQ(cut.capture.first_valid, whole.capture.first_valid) << packet;
            EXPECT_EQ(cut.capture.samples, whole.capture.samples) << "packets of " << packet;
        }
    }
}

// A recording the user ended before the trigger reads back like the board after Esc: the
// samples so far, newest at 8190, all of the memory once it wrapped.
TEST(StreamRecording, EndedEarlyGivesWhatCameSoFar) {
    struct Early {
        std::size_t samples;
        int first_valid;
    };
    for (Early e : {Early{0, 8191}, Early{1, 8190}, Early{3000, 5191}, Early{8191, 0}, Early{8192, 1}, Early{50000, 1}}) {
        SCOPED_TRACE(e.samples);
        const std::vector<std::uint16_t> stream = stream_with_matches(e.samples, {});
        const Fed fed = feed(stream, {0x0080, 0x007F, 1, 7}, 1000);
        EXPECT_EQ(fed.capture.first_valid, e.first_valid);
        EXPECT_EQ(fed.capture.last_valid, 8190);
        for (int i = std::max(1, e.first_valid); i <= 8190; ++i)
            ASSERT_EQ(fed.capture.samples[static_cast<std::size_t>(i)], stream[e.samples - 8191 + static_cast<std::size_t>(i)]);
    }
}

TEST(StreamRecording, TheMemoryKeepsWhatAnEarlierRecordingLeftOutsideTheValidRange) {
    StreamRecording recording;
    clear_recording(recording);
    const std::vector<std::uint16_t> first(10000, 0x1234);
    arm_recording(recording, {0x0080, 0x007F, 1, 7});
    record_samples(recording, first.data(), first.size());
    const std::vector<std::uint16_t> second = stream_with_matches(100, {});
    arm_recording(recording, {0x0080, 0x007F, 1, 7});
    record_samples(recording, second.data(), second.size());
    Capture capture;
    read_back_recording(recording, capture);
    EXPECT_EQ(capture.first_valid, 8091);
    EXPECT_EQ(capture.samples[8090], 0x1234) << "the board's RAM still holds the earlier words there";
    EXPECT_EQ(capture.samples[8091], second[0]);
}

} // namespace
} // namespace jex
