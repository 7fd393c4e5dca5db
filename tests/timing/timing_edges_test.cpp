// Up and Down choose a channel, [ and ] step the cursor from one change of its level to the next.
#include "board/board_config.h"
#include "tests/timing/timing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::state;

class TimingEdgesTest : public TimingKeysTest {
protected:
    // Channel 3 high on 100..4099, on 5000 alone and from 8000 on: it changes at 100, 4100,
    // 5000, 5001 and 8000. The other channels never change.
    void SetUp() override {
        TimingKeysTest::SetUp();
        state.samples.fill(0x0000);
        auto high = [](int from, int to) {
            for (int i = from; i < to; ++i) state.samples[static_cast<std::size_t>(i)] = 0x0008;
        };
        high(100, 4100);
        high(5000, 5001);
        high(8000, 8192);
    }
};

bool label_highlighted(const graphics::Surface& s, int n) { return s.pixel(0, 10 * n + 41); }

TEST_F(TimingEdgesTest, BracketsStepThroughEveryChangeAndStopAtTheEndsOfTheValidRange) {
    struct Case {
        std::int16_t first_valid, last_valid;
        std::vector<KeyCode> keys; // after choosing channel 3
        std::vector<int> cursors;  // after each of them
        std::vector<int> windows;
    };
    const std::vector<Case> cases = {
        {1, 8191, keys_of("]]]]]"), {4100, 5000, 5001, 8000, 8000}, {3939, 4845, 4845, 7845, 7845}},
        {1, 8191, keys_of("[[["), {100, 100, 100}, {1, 1, 1}},
        {1, 8191, keys_of("]][[[["), {4100, 5000, 4100, 100, 100, 100}, {3939, 4845, 3945, 1, 1, 1}},
        {1000, 4200, keys_of("]][["), {4100, 4100, 4100, 4100}, {3939, 3939, 3939, 3939}},
        // Opens with the cursor on 5155; the change at 5000 would need 4999, outside the range.
        {5000, 8190, keys_of("]][["), {8000, 8000, 5001, 5001}, {7845, 7845, 5000, 5000}},
        {8191, 8190, keys_of("][]"), {8191, 8191, 8191}, {7882, 7882, 7882}},  // an empty range: nothing moves
    };
    for (const Case& c : cases) {
        state.first_valid = c.first_valid;
        state.last_valid = c.last_valid;
        run(repeat(key::Down, 3) + c.keys);
        EXPECT_EQ(frames[3].view.channel, 3);
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            const analyzer::TimingView& v = frames[4 + i].view;
            EXPECT_EQ(v.cursor_index, c.cursors[i]) << c.first_valid << ".." << c.last_valid << " key " << i;
            EXPECT_EQ(v.window_start, c.windows[i]) << c.first_valid << ".." << c.last_valid << " key " << i;
            EXPECT_TRUE(label_highlighted(frames[4 + i].picture, 3)) << "the highlight outlives a redraw";
        }
    }
}

TEST_F(TimingEdgesTest, UpAndDownChooseAChannelWithinTheChannelsFitted) {
    board_config.channel_count = 8;
    run(std::vector<KeyCode>{key::Up, key::Down, key::Down} + repeat(key::Down, 8) + repeat(key::Up, 9));
    EXPECT_EQ(frames[0].view.channel, -1);
    EXPECT_EQ(frames[1].view.channel, 0);  // Up chooses channel 0 first
    EXPECT_EQ(frames[2].view.channel, 1);
    EXPECT_EQ(frames[11].view.channel, 7); // the last channel fitted
    EXPECT_EQ(last().view.channel, 0);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(label_highlighted(frames[2].picture, n), n == 1) << n;
    for (int n = 0; n < 8; ++n) EXPECT_EQ(label_highlighted(frames[11].picture, n), n == 7) << n;
    // Only the label box changes, and the channel line appears: nothing else right of x 18.
    for (int y = 0; y < 200; ++y) {
        if (y >= 30 && y < 38) continue;
        for (int x = 19; x < 640; ++x) ASSERT_EQ(frames[2].picture.pixel(x, y), frames[0].picture.pixel(x, y)) << x << "," << y;
    }
    EXPECT_EQ(text_or_empty(frames[0].picture, 30), "");
    EXPECT_EQ(text_or_empty(frames[2].picture, 30).substr(0, 4), "D1  ");
}

// Before a channel is chosen the edge keys work on channel 0, so Down goes on from there: the
// first Down chooses channel 1 and Down five times channel 5.
TEST_F(TimingEdgesTest, DownBeforeAnyChoiceGoesOnFromChannelZero) {
    run(repeat(key::Down, 5));
    EXPECT_EQ(frames[1].view.channel, 1);
    EXPECT_EQ(last().view.channel, 5);
    EXPECT_TRUE(label_highlighted(last().picture, 5));
    EXPECT_FALSE(label_highlighted(last().picture, 4));
}

TEST_F(TimingEdgesTest, BracketWithNoChannelChosenTakesChannelZero) {
    state.samples[4200] = 0x0001;
    run(keys_of("]"));
    EXPECT_EQ(last().view.channel, 0);
    EXPECT_EQ(last().view.cursor_index, 4200);
    EXPECT_TRUE(label_highlighted(last().picture, 0));
}

} // namespace
} // namespace jex::testing
