// The channel line of the timing view: the pulse under the cursor and its cycle, the edges from
// the marker to the cursor, and the channel it names.
#include <string>

#include "analyzer/timing/pulse_measure.h"
#include "analyzer/views/channel_names.h"
#include "platform/graphics/presenters.h"
#include "tests/timing/timing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::state;

// Channel 2 is high on 100..109, 200..214 and 300..329, low elsewhere: rises at 100, 200 and
// 300, falls at 110, 215 and 330. Channel 9 never changes.
class TimingPulseTest : public TimingKeysTest {
protected:
    void SetUp() override {
        TimingKeysTest::SetUp();
        analyzer::channel_names = {};
        state.samples.fill(0x0000);
        for (auto [from, to] : {std::pair{100, 110}, {200, 215}, {300, 330}})
            for (int i = from; i < to; ++i) state.samples[static_cast<std::size_t>(i)] = 0x0004;
    }
    void TearDown() override {
        analyzer::channel_names = {};
        TimingKeysTest::TearDown();
    }
    static std::string line_at(int cursor, int channel) {
        char text[96];
        analyzer::format_cycle(analyzer::measure_cycle(cursor, channel), channel, text, sizeof text);
        return text;
    }
};

TEST_F(TimingPulseTest, ThePulseUnderTheCursorWithItsCycleOrWhatAMissingEdgeLeavesUnknown) {
    struct Case {
        std::int16_t clock_code; // 7: 0.05 us a sample at 40 MHz; 1: external
        int cursor, channel;
        const char* line;
    };
    const Case cases[] = {
        // In a high pulse and in the low one after it: the same cycle, from rise to rise.
        {7, 105, 2, "D2  high 500.0 ns  low 4.500 us  period 5.000 us  200.0 kHz  duty 10.0 %"},
        {7, 199, 2, "D2  high 500.0 ns  low 4.500 us  period 5.000 us  200.0 kHz  duty 10.0 %"},
        {7, 200, 2, "D2  high 750.0 ns  low 4.250 us  period 5.000 us  200.0 kHz  duty 15.0 %"},
        {1, 214, 2, "D2  high 15 clocks  low 85 clocks  period 100 clocks  duty 15.0 %"},
        {7, 50, 2, "D2  high ---  low ---  period ---  duty ---  no edge before"},
        {7, 320, 2, "D2  high 1.500 us  low ---  period ---  duty ---  no edge after"},
        {7, 5000, 2, "D2  high 1.500 us  low ---  period ---  duty ---  no edge after"},
        {7, 4094, 9, "D9  low all through: no edge in the valid range"},
    };
    for (const Case& c : cases) {
        state.clock_code = c.clock_code;
        analyzer::update_sample_period();
        EXPECT_EQ(line_at(c.cursor, c.channel), c.line) << c.cursor;
    }
    // Edges count only inside the valid range: a rise at first_valid is no edge.
    state.first_valid = 100;
    EXPECT_EQ(line_at(105, 2), "D2  high ---  low 4.500 us  period ---  duty ---  no edge before");
    state.last_valid = 250;
    EXPECT_EQ(line_at(210, 2), "D2  high 750.0 ns  low ---  period ---  duty ---  no edge after");
    EXPECT_EQ(line_at(251, 2), "D2  the cursor is outside the valid range");
    state.samples.fill(0xFFFF);
    EXPECT_EQ(line_at(200, 2), "D2  high all through: no edge in the valid range");
}

TEST_F(TimingPulseTest, EdgesAndPulsesFromTheMarkerToTheCursorInEitherOrder) {
    struct Case {
        int a, b;
        analyzer::EdgeCount count;
    };
    const Case cases[] = {
        {100, 250, {3, 1, 1}},  // 110 falls, 200 rises, 215 falls: one whole high and one whole low pulse
        {250, 100, {3, 1, 1}},
        {99, 110, {2, 1, 0}},   // the rise at 100 counts once 99 is in
        {100, 100, {0, 0, 0}},
        {0, 8191, {6, 3, 2}},
    };
    for (const Case& c : cases) {
        const analyzer::EdgeCount e = analyzer::count_edges(c.a, c.b, 2);
        EXPECT_EQ(e.edges, c.count.edges) << c.a << ".." << c.b;
        EXPECT_EQ(e.high_pulses, c.count.high_pulses) << c.a << ".." << c.b;
        EXPECT_EQ(e.low_pulses, c.count.low_pulses) << c.a << ".." << c.b;
    }
}

// In the view: the line appears with the first channel chosen, follows the cursor, names the
// channel by its name where it has one, and shows in the braille fallback as text (so a
// terminal without pictures shows which channel Up and Down chose).
TEST_F(TimingPulseTest, TheLineFollowsTheCursorAndTheChannelInEveryPresenter) {
    ScratchDir dir;
    dir.write_file("JEXLOGIC.NAM", "2 CLK\n");
    state.first_valid = 1;
    state.samples.fill(0x0000);
    for (int i = 4000; i < 8192; i += 8) // channel 2: 4 high, 4 low from 4000 on
        for (int k = 0; k < 4; ++k) state.samples[static_cast<std::size_t>(i + k)] = 0x0004;
    state.samples[4092] = 0x0004; // the pulse at 4088 one sample longer, its low one shorter
    run(std::vector<KeyCode>{key::Down, key::Down} + repeat(key::Right, 2) + keys_of("CMc") +
        repeat(key::Right, 16) + keys_of("C"));
    EXPECT_EQ(text_or_empty(frames[0].picture, 30), "");
    EXPECT_EQ(text_or_empty(frames[1].picture, 30).substr(0, 4), "D1  ");
    EXPECT_EQ(text_or_empty(frames[2].picture, 30), "CLK  high 250.0 ns  low 150.0 ns  period 400.0 ns  2.500 MHz  duty 62.5 %");
    EXPECT_EQ(text_or_empty(frames[4].picture, 30), "CLK  high 200.0 ns  low 200.0 ns  period 400.0 ns  2.500 MHz  duty 50.0 %");
    EXPECT_EQ(text_or_empty(frames[5].picture, 30), "CLK  edges: no marker (M sets it)");
    EXPECT_EQ(text_or_empty(frames[6].picture, 30), "CLK  marker to cursor: 0 edges, 0 high and 0 low pulses");
    EXPECT_EQ(text_or_empty(frames[7].picture, 30).substr(0, 10), "CLK  high ");
    EXPECT_EQ(text_or_empty(frames[24].picture, 30), "CLK  marker to cursor: 4 edges, 1 high and 2 low pulses");
    EXPECT_FALSE(text_or_empty(last().picture, 0 + 5).empty()) << "the title stays";
    graphics::CellGrid grid;
    graphics::render_braille(frames[2].picture, 80, 25, grid);
    std::string row3;
    for (int c = 0; c < 80; ++c) row3 += grid.at(c, 3) < 0x80 ? static_cast<char>(grid.at(c, 3)) : '#';
    EXPECT_NE(row3.find("CLK  high 250.0 ns"), std::string::npos) << row3;
}

} // namespace
} // namespace jex::testing
