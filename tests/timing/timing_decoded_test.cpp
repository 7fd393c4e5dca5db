// Decoder rows in the timing view: D asks for a stack as in the listing; its annotations are
// boxes on a row under the channel they decode, < and > go from one to the next.
#include <string>

#include "analyzer/timing/timing_rows.h"
#include "analyzer/timing/timing_scale.h"
#include "analyzer/views/decoded_rows.h"
#include "board/board_config.h"
#include "platform/decode/decode.h"
#include "platform/graphics/presenters.h"
#include "platform/simboard/simboard.h"
#include "tests/timing/timing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::state;

// The simulated board's inputs at 5 MHz: a UART on channel 4 at 115200 baud.
class TimingDecodedTest : public TimingKeysTest {
protected:
    void SetUp() override {
        TimingKeysTest::SetUp();
        if (!decode::decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
        state.clock_code = 5;
        analyzer::update_sample_period();
        for (std::size_t i = 0; i < state.samples.size(); ++i) state.samples[i] = simboard::signal_inputs(i * 200, 16);
    }
    void TearDown() override {
        run(decode_keys("")); // no decode left for the next test
        TimingKeysTest::TearDown();
    }
    // D, Backspace over the prefilled line, the stack and Enter.
    static std::vector<KeyCode> decode_keys(const std::string& stack) {
        return keys_of("D") + repeat(key::Backspace, 130) + keys_of(stack) + std::vector<KeyCode>{key::Enter};
    }
    static const std::string kUart;
    // The frame as it stood when the first key after the decode was read.
    const TimingFrame& after_decode() const {
        for (std::size_t i = 1; i < frames.size(); ++i)
            if (frames[i].graphics && !frames[i - 1].graphics) return frames[i];
        return frames.back();
    }
};
const std::string TimingDecodedTest::kUart = "uart:rx=D4:baudrate=115200:format=ascii";

TEST_F(TimingDecodedTest, BoxesOnARowUnderTheDecodedChannelTheLastChannelMakingRoom) {
    run(decode_keys(kUart) + keys_of("x"));
    ASSERT_GT(analyzer::decoded_box_count(), 5);
    const auto& rows = analyzer::timing_rows;
    ASSERT_EQ(rows.count, 16);
    for (int r = 0; r < 16; ++r) {
        const int expected_channel = r < 5 ? r : r == 5 ? -1 : r - 1;
        EXPECT_EQ(rows.rows[static_cast<std::size_t>(r)].channel, expected_channel) << r;
    }
    const TimingFrame& f = after_decode();
    EXPECT_EQ(text_or_empty(f.picture, 92), "uart");
    EXPECT_EQ(analyzer::plot_left(), 36) << "labels of four characters";
    // Every box in the window: a line above and below the row's text, its text inside it.
    const int start = f.view.window_start, end = start + analyzer::scale_span(f.view.scale);
    int boxes = 0;
    for (int i = 0; i < analyzer::decoded_box_count(); ++i) {
        const analyzer::DecodedBox& box = analyzer::decoded_box(i);
        if (box.first < start || box.last >= end) continue;
        ++boxes;
        const int x1 = analyzer::scale_x(f.view.scale, box.first, start), x2 = analyzer::scale_x(f.view.scale, box.last + 1, start) - 1;
        for (int x = x1; x <= x2; ++x) {
            if (x == analyzer::scale_x(f.view.scale, f.view.cursor_index, start)) continue; // the cursor crosses it
            ASSERT_TRUE(f.picture.pixel(x, 91) && f.picture.pixel(x, 100)) << box.text << " x " << x;
        }
    }
    EXPECT_GT(boxes, 0);
    // The braille fallback shows the boxes' texts on the row as characters.
    graphics::CellGrid grid;
    graphics::render_braille(f.picture, 80, 25, grid);
    std::string row;
    for (int c = 0; c < 80; ++c) row += grid.at(c, 10) < 0x80 ? static_cast<char>(grid.at(c, 10)) : '#';
    EXPECT_EQ(row.substr(0, 4), "uart") << row;
    EXPECT_NE(row.find_first_not_of(" #", 4), std::string::npos) << row;
}

TEST_F(TimingDecodedTest, WithEightChannelsTheRowsOfTheOthersTakeIt) {
    board_config.channel_count = 8;
    run(decode_keys(kUart) + keys_of("x"));
    const auto& rows = analyzer::timing_rows;
    ASSERT_EQ(rows.count, 9);
    EXPECT_EQ(rows.rows[5].decoded_row, 0);
    EXPECT_EQ(rows.rows[8].channel, 7);
}

TEST_F(TimingDecodedTest, AngleBracketsStepFromBoxToBoxAndAnEmptyLineRemovesTheRow) {
    run(decode_keys(kUart) + keys_of(">>.<,"));
    std::vector<int> starts;
    for (int i = 0; i < analyzer::decoded_box_count(); ++i) starts.push_back(analyzer::decoded_box(i).first);
    ASSERT_FALSE(starts.empty());
    std::size_t at = 1;
    while (at < frames.size() && !(frames[at].graphics && !frames[at - 1].graphics)) ++at;
    ASSERT_LT(at + 5, frames.size());
    int expected = frames[at].view.cursor_index;
    EXPECT_EQ(expected, 4094) << "the decode keeps the window and the cursor";
    for (int i = 0; i < 5; ++i) {
        const bool forward = i < 3;
        int next = expected;
        for (int s : starts)
            if (forward ? s > expected && next == expected : s < expected) next = s;
        expected = next;
        EXPECT_EQ(frames[at + 1 + static_cast<std::size_t>(i)].view.cursor_index, expected) << i;
    }
    run(decode_keys("") + keys_of(">"));
    EXPECT_EQ(analyzer::timing_rows.count, 16);
    EXPECT_EQ(analyzer::timing_rows.rows[15].channel, 15);
    EXPECT_EQ(analyzer::plot_left(), 20);
    EXPECT_EQ(last().view.cursor_index, 4094) << "nothing decoded: > stays";
}

TEST_F(TimingDecodedTest, ADecoderErrorIsToldAndTheViewComesBackAsItWas) {
    run(keys_of("D") + repeat(key::Backspace, 130) + keys_of("uart:rx=D4:bits=9") +
        std::vector<KeyCode>{key::Enter, key::from_char('x'), key::from_char('y')});
    bool told = false;
    for (const TimingFrame& f : frames) told |= f.text_screen.find("DECODER ERROR: uart has no option 'bits'") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(last().picture.bits(), frames[0].picture.bits());
}

} // namespace
} // namespace jex::testing
