// The repeat (F8) in-process, on a source whose every recording is known: run k fills the
// buffer with k and ends after a few polls. What the state holds when Esc ends it, what Space
// and a change on the watched channels hold, what a text screen of the view puts down, and a
// source that fails. The channel list and the comparison of two captures as tables.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer/acquire/repeat.h"
#include "analyzer/acquire/repeat_condition.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/views/sample_marker.h"
#include "board/registers.h"
#include "board/sample_source.h"
#include "console/key_codes.h"
#include "platform/graphics/graphics.h"
#include "tests/support/fixtures.h"

namespace jex::analyzer {
namespace {

// Recording k (from 1) holds the word words(k) everywhere but at index 5000, where it holds
// marks(k); it is done after polls_to_done polls, or never for the recordings listed as endless.
class ScriptedSource final : public SampleSource {
public:
    bool arm(const ArmRequest& request, std::string& reason) override {
        if (fail_arm_at == arms + 1) {
            reason = "THE SCRIPTED SOURCE CANNOT ARM";
            return false;
        }
        last_request = request;
        ++arms;
        polls = 0;
        return true;
    }
    SourcePhase poll() override {
        ++polls;
        if (arms == fail_poll_at) return SourcePhase::failed;
        for (int endless : endless_runs)
            if (arms == endless) return SourcePhase::waiting;
        return polls >= polls_to_done ? SourcePhase::done : SourcePhase::triggered;
    }
    void cancel() override { ++cancels; }
    void take(Capture& capture) override {
        capture.samples.fill(static_cast<std::uint16_t>(arms));
        capture.samples[5000] = static_cast<std::uint16_t>(arms == changed_at ? 0xFF00 | arms : arms);
        capture.first_valid = 1;
        capture.last_valid = 8190;
        ++takes;
    }
    std::string failure() const override { return "THE SCRIPTED SOURCE WENT AWAY"; }

    int polls_to_done = 3;
    std::vector<int> endless_runs;
    int changed_at = 0;   // the recording whose high byte differs at index 5000
    int fail_arm_at = 0;
    int fail_poll_at = 0;
    int arms = 0, polls = 0, cancels = 0, takes = 0;
    ArmRequest last_request{};
};

class RepeatTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        set_start_values();
        set_trigger_duration_source(&state.trigger_clocks);
        install_sample_source(&source);
        clear_marker();
    }
    void TearDown() override {
        install_sample_source(nullptr);
        ConsoleTest::TearDown();
    }
    // The repeat watching `watched`, with the keys given; each key seen after `looks` looks.
    void repeat(std::uint16_t watched, std::initializer_list<KeyCode> keys, int looks) {
        for (KeyCode k : keys) console.push_key(k);
        console.key_waiting_delay = looks;
        console.on_read = [this, looks](const screen::ScriptBackend& c) {
            titles.push_back(title(c));
            console.key_waiting_delay = looks; // the next key comes later as well
        };
        ASSERT_TRUE(start_repeat(watched));
        show_timing_with(repeat_work());
        finish_repeat();
        EXPECT_EQ(console.keys_left(), 0u);
    }
    static std::string title(const screen::ScriptBackend& c) {
        if (!c.surface()) return "";
        for (const auto& t : c.surface()->texts())
            if (t.y == 5) return t.text;
        return "";
    }
    ScriptedSource source;
    std::vector<std::string> titles; // at each key the view read
};

TEST_F(RepeatTest, EscKeepsTheLastWholeCaptureAndDropsTheOneItCutShort) {
    state.trigger_pattern = 0x00A5;
    state.trigger_mask = 0x000F;
    state.trigger_clocks = 2;
    state.clock_code = 4;
    // An arm and 3 polls a recording; Esc after 42 looks: ten recordings done, Esc in the middle
    // of the eleventh.
    repeat(0, {key::Esc}, 42);
    const int runs = repeat_runs();
    ASSERT_EQ(runs, 10);
    EXPECT_EQ(source.arms, runs + 1) << "armed again at once after each";
    EXPECT_EQ(source.cancels, 1) << "the one Esc cut short";
    EXPECT_EQ(state.samples[0], runs) << "the last whole capture, not the cut one";
    EXPECT_EQ(state.first_valid, 1);
    EXPECT_EQ(state.last_valid, 8190);
    EXPECT_EQ(source.last_request.pattern, 0x00A5);
    EXPECT_EQ(source.last_request.mask, 0x000F);
    EXPECT_EQ(source.last_request.trigger_clocks, 2);
    EXPECT_EQ(source.last_request.clock_code, 4);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "JEX LOGIC ANALYZER - TIMING  RUN " + std::to_string(runs));
    EXPECT_FALSE(console.in_graphics());
}

TEST_F(RepeatTest, EscWhileTheFirstWaitsLeavesTheCaptureOfBefore) {
    source.endless_runs = {1};
    repeat(0, {key::Esc}, 20);
    EXPECT_EQ(repeat_runs(), 0);
    EXPECT_EQ(source.cancels, 1);
    EXPECT_EQ(state.samples[8190], 4095) << "the start-up ramp is still the state's capture";
    EXPECT_EQ(state.last_valid, 8191);
}

TEST_F(RepeatTest, SpaceHoldsAndGoesOnAndTheMarkerAndCursorStay) {
    // Space after 10 looks holds; the view then waits for a key, so M and Right come at once
    // and Space goes on; Esc after 10 more looks.
    set_marker(4100);
    repeat(0, {key::from_char(' '), key::Right, key::from_char(' '), key::Esc}, 10);
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_NE(titles[1].find("  HELD"), std::string::npos) << titles[1];
    EXPECT_EQ(titles[2], titles[1]) << "held: nothing changes between keys";
    EXPECT_EQ(titles[3].find("  HELD"), std::string::npos) << titles[3];
    EXPECT_TRUE(sample_marker.set) << "the marker stays with the repeat's captures";
    EXPECT_EQ(sample_marker.index, 4100);
    EXPECT_EQ(source.cancels, 2) << "the recording Space put down, and the one Esc cut short";
}

TEST_F(RepeatTest, AChangeOnAWatchedChannelHoldsWithTheCursorOnIt) {
    source.changed_at = 4; // run 4 differs from run 3 at index 5000, in its high byte
    // Watching the high byte: the repeat holds on run 4 by itself; Esc then.
    repeat(0xFF00, {key::Esc}, 1000);
    EXPECT_EQ(repeat_runs(), 4);
    EXPECT_EQ(source.arms, 4) << "held: not armed again";
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], "JEX LOGIC ANALYZER - TIMING  RUN 4  DIFFERS AT +906");
    EXPECT_EQ(state.samples[5000], 0xFF04);
}

TEST_F(RepeatTest, AChangeOnOtherChannelsGoesOn) {
    source.changed_at = 4;
    repeat(0x00F0, {key::Esc}, 30); // bits 4-7: the first 15 runs hold 0 there alike
    EXPECT_EQ(repeat_runs(), 7);
}

TEST_F(RepeatTest, TheViewsTextScreensPutDownTheRecordingInProgress) {
    // F1 (help) and the key that ends it, then Esc: the help put the recording down, and the
    // repeat armed again after it.
    repeat(0, {key::F1, key::from_char('x'), key::Esc}, 7);
    EXPECT_EQ(source.cancels, 2);
    EXPECT_GE(source.arms, 3);
}

TEST_F(RepeatTest, AFailingSourceEndsTheRepeatWithItsReasonAndTheCaptureStays) {
    source.fail_poll_at = 3;
    console.push_key(key::from_char(' ')); // the key after the message
    repeat(0, {}, 1 << 20);
    EXPECT_EQ(repeat_runs(), 2);
    EXPECT_EQ(state.samples[0], 2);
    EXPECT_NE(console.text().find("THE SCRIPTED SOURCE WENT AWAY - PRESS ANY KEY"), std::string::npos) << console.text();
    source.fail_poll_at = 0;
    source.fail_arm_at = source.arms + 1;
    console.push_key(key::from_char(' '));
    repeat(0, {}, 1 << 20);
    EXPECT_NE(console.text().find("THE SCRIPTED SOURCE CANNOT ARM - PRESS ANY KEY"), std::string::npos) << console.text();
}

TEST(RepeatCondition, ChannelListsAsTheyAreTyped) {
    struct Case {
        const char* text;
        bool ok;
        std::uint16_t mask;
    };
    const Case cases[] = {
        {"", true, 0x0000},         {"  ", true, 0x0000},       {"0", true, 0x0001},
        {"0-7", true, 0x00FF},      {"0-7,10", true, 0x04FF},   {"D4 D5", true, 0x0030},
        {"d15", true, 0x8000},      {"12-15, 0", true, 0xF001}, {"3-3", true, 0x0008},
        {"0-15", true, 0xFFFF},     {"16", false, 0},           {"7-3", false, 0},
        {"4-", false, 0},           {"x", false, 0},            {"D", false, 0},
        {"1,,2", true, 0x0006},     {"100", false, 0},          {"4x", false, 0},
    };
    for (const Case& c : cases) {
        std::uint16_t mask = 0x1234;
        EXPECT_EQ(parse_channel_mask(c.text, mask), c.ok) << c.text;
        EXPECT_EQ(mask, c.ok ? c.mask : 0x1234) << c.text;
    }
}

TEST(RepeatCondition, CapturesCompareOnTheMaskedChannelsWhereBothRecorded) {
    static Capture a, b;
    a.samples.fill(0x1234);
    b.samples.fill(0x1234);
    a.first_valid = 100, a.last_valid = 8190;
    b.first_valid = 4000, b.last_valid = 8190;
    EXPECT_EQ(first_difference(a, b, 0xFFFF), -1);
    b.samples[3000] = 0xFFFF; // before b's valid range: not compared
    EXPECT_EQ(first_difference(a, b, 0xFFFF), -1);
    b.samples[8191] = 0x0000; // after both ranges
    EXPECT_EQ(first_difference(a, b, 0xFFFF), -1);
    b.samples[6000] = 0x1235; // bit 0
    EXPECT_EQ(first_difference(a, b, 0xFFFE), -1);
    EXPECT_EQ(first_difference(a, b, 0x0001), 6000);
    b.samples[4000] = 0x9234; // bit 15, at b's first sample
    EXPECT_EQ(first_difference(a, b, 0x8001), 4000);
    EXPECT_EQ(first_difference(b, a, 0x8001), 4000) << "either way round";
    a.first_valid = -50, a.last_valid = 9000; // out of the buffer: bounded
    b.first_valid = -50, b.last_valid = 9000;
    b.samples[0] = 0;
    EXPECT_EQ(first_difference(a, b, 0x0004), 0);
}

} // namespace
} // namespace jex::analyzer
