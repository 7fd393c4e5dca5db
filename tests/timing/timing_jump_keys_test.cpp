// Keys that take the timing view somewhere: T and 5 to the trigger, G to the marker, N and B
// to where the last pattern begins, F and R to every sample that matches it.
#include <string>

#include "tests/timing/timing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::state;

// Bit 0 is set on 3000..3002, 4100..4104 and 6000.
class TimingJumpKeysTest : public TimingKeysTest {
protected:
    void SetUp() override {
        TimingKeysTest::SetUp();
        state.samples.fill(0x0000);
        for (auto [from, to] : {std::pair{3000, 3003}, {4100, 4105}, {6000, 6001}})
            for (int i = from; i < to; ++i) state.samples[static_cast<std::size_t>(i)] = 0x0001;
    }
    std::vector<int> cursors() const {
        std::vector<int> out;
        for (const TimingFrame& f : frames)
            if (f.graphics) out.push_back(f.view.cursor_index);
        return out;
    }
};

TEST_F(TimingJumpKeysTest, TAndFiveGoBackToTheTriggerAsTheKeypadsCentreDoes) {
    for (KeyCode back : {key::from_char('T'), key::from_char('t'), key::from_char('5'), key::Center}) {
        run(std::vector<KeyCode>{key::End, back, key::Home, back});
        EXPECT_EQ(frames[1].view.window_start, 8191 - 309);
        for (int i : {2, 4}) {
            EXPECT_EQ(frames[static_cast<std::size_t>(i)].view.window_start, 3939) << std::hex << back;
            EXPECT_EQ(frames[static_cast<std::size_t>(i)].view.cursor_index, 4094) << std::hex << back;
        }
    }
}

TEST_F(TimingJumpKeysTest, GTakesTheCursorToTheMarkerAndTheWindowWhereItMustGo) {
    run(keys_of("G") + repeat(key::Right, 10) + keys_of("M") + repeat(key::Left, 30) + keys_of("G") +
        std::vector<KeyCode>{key::End} + keys_of("g"));
    EXPECT_EQ(frames[1].view.cursor_index, 4094) << "no marker: G does nothing";
    const TimingFrame& back = frames[43];
    EXPECT_EQ(back.view.cursor_index, 4104);
    EXPECT_EQ(back.view.window_start, 3939) << "inside the window only the cursor moves";
    EXPECT_EQ(last().view.cursor_index, 4104);
    EXPECT_EQ(last().view.window_start, 4104 - 155) << "from elsewhere the window comes along, centred";
}

// The search for bit 0 set, then the keys: N and B stop where the pattern begins (the sample
// before does not match), F and R on every matching sample, each one sample past the cursor.
TEST_F(TimingJumpKeysTest, NAndBGoToWherePatternsBeginFAndRToEveryMatch) {
    const std::vector<KeyCode> search = keys_of("S" + std::string(15, 'X') + "1") + std::vector<KeyCode>{key::Enter} + keys_of("F");
    run(search + keys_of("NN ") + keys_of("BBB ") + keys_of("R ") + keys_of("FFF"));
    // The search finds 4100; N: 6000, then nothing (NOT FOUND keeps the cursor); B: 4100, 3000,
    // then nothing; R: 2999 and below match nothing; F: 3001, 3002, 4100.
    EXPECT_EQ(cursors(), (std::vector<int>{4094, 4100, 6000, 6000, 4100, 3000, 3000, 3000, 3001, 3002, 4100}));
    int not_found = 0;
    for (const TimingFrame& f : frames) not_found += !f.graphics && f.text_screen.find("NOT FOUND") != std::string::npos;
    EXPECT_EQ(not_found, 3);
}

TEST_F(TimingJumpKeysTest, APatternTrueAtTheStartOfTheValidRangeDoesNotBeginThere) {
    state.first_valid = 3001;
    run(keys_of("S" + std::string(15, 'X') + "1") + std::vector<KeyCode>{key::Enter} + keys_of("R") + keys_of("B "));
    // The reverse search finds 3002; B from 3001: 3001 matches but its sample before is no capture.
    EXPECT_EQ(cursors(), (std::vector<int>{4094, 3002, 3002}));
}

} // namespace
} // namespace jex::testing
