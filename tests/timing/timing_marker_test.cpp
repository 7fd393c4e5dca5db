// The sample marker: its readout against hand-computed values, its line, its life time.
#include <string>

#include "analyzer/capture/capture_file.h"
#include "analyzer/listing/state_listing.h"
#include "analyzer/timing/interval_text.h"
#include "analyzer/timing/timing_marker.h"
#include "tests/timing/timing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::state;
using graphics::Surface;

class TimingMarkerTest : public TimingKeysTest {};

TEST_F(TimingMarkerTest, ReadoutShowsClocksTimeAndFrequencyFromTheMarkerToTheCursor) {
    struct Case {
        std::int16_t clock_code; // 40 MHz oscillator: 7 is 0.05 us a sample, 6 0.1, 5 0.2, 4 0.4, 3 0.8
        std::vector<KeyCode> keys;
        const char* readout;
    };
    const KeyCode m = key::from_char('M');
    const std::vector<Case> cases = {
        {7, {m}, "cursor - marker  +0 clocks  +0.000 ns  --- Hz"},
        {7, {m, key::Left}, "cursor - marker  -1 clocks  -50.00 ns  20.00 MHz"},
        {7, std::vector<KeyCode>{m} + repeat(key::Right, 150), "cursor - marker  +150 clocks  +7.500 us  133.3 kHz"},
        {6, std::vector<KeyCode>{key::from_char('m')} + repeat(key::Right, 20), "cursor - marker  +20 clocks  +2.000 us  500.0 kHz"},
        {5, std::vector<KeyCode>{m} + repeat(key::Right, 150), "cursor - marker  +150 clocks  +30.00 us  33.33 kHz"},
        {4, {m, key::End}, "cursor - marker  +3943 clocks  +1.577 ms  634.0 Hz"},   // cursor 7882 + 155
        {3, {m, key::Home}, "cursor - marker  -3938 clocks  -3.150 ms  317.4 Hz"},  // cursor 1 + 155
        {1, std::vector<KeyCode>{m} + repeat(key::Right, 150), "cursor - marker  +150 clocks"},
        {1, {m, key::Home}, "cursor - marker  -3938 clocks"},
        {15, std::vector<KeyCode>{m} + repeat(key::Right, 150), "cursor - marker  +150 clocks"}, // no clock the menu offers
        {2, {m, key::Home}, "cursor - marker  -3938 clocks"},
    };
    for (const Case& c : cases) {
        analyzer::clear_marker();
        state.clock_code = c.clock_code;
        analyzer::update_sample_period();
        run(c.keys);
        EXPECT_EQ(text_or_empty(last().picture, analyzer::kMarkerReadoutY), c.readout) << c.clock_code;
        const Surface::Text* t = text_at(last().picture, analyzer::kMarkerReadoutY);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->x, 319 - 4 * static_cast<int>(t->text.size()));
        EXPECT_FALSE(text_or_empty(last().picture, 20).empty()) << "the cursor readout stays";
    }
}

TEST_F(TimingMarkerTest, TimesAndFrequenciesKeepFourSignificantDigitsAcrossUnits) {
    struct Case {
        double microseconds;
        const char* time;
        const char* frequency;
    };
    const Case cases[] = {
        {0.05, "+50.00 ns", "20.00 MHz"},      {0.9999, "+999.9 ns", "1.000 MHz"},
        {0.99996, "+1.000 us", "1.000 MHz"},   {-12.3456, "-12.35 us", "81.00 kHz"},
        {999.96, "+1.000 ms", "1.000 kHz"},    {6553.6, "+6.554 ms", "152.6 Hz"},
        {2.5e6, "+2.500 s", "0.400 Hz"},       {0.001, "+1.000 ns", "1.000 GHz"},
    };
    for (const Case& c : cases) {
        char time[32], frequency[32];
        EXPECT_STREQ(analyzer::format_interval(c.microseconds, time, sizeof time), c.time) << c.microseconds;
        EXPECT_STREQ(analyzer::format_inverse_frequency(c.microseconds, frequency, sizeof frequency), c.frequency)
            << c.microseconds;
    }
}

// Against the same frame without a marker, the marker's column differs on every other pair
// of rows from y 40 down (a dashed line; the cursor's is solid), plus the second readout line.
TEST_F(TimingMarkerTest, MarkerIsADashedLineApartFromTheCursorAndMOnItRemovesIt) {
    run(repeat(key::Right, 10));
    const Surface opening = frames[0].picture;
    const Surface without = last().picture;
    run(keys_of("M") + repeat(key::Right, 10) + repeat(key::Left, 10) + keys_of("M"));
    const Surface& with = frames[11].picture;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool dash = x == 330 && y >= 40 && (y - 40) % 4 < 2;
            const bool readout_line = y >= 13 && y < 20;
            if (readout_line) continue;
            ASSERT_EQ(with.pixel(x, y), without.pixel(x, y) != dash) << x << "," << y;
        }
    }
    EXPECT_FALSE(text_or_empty(with, 13).empty());
    EXPECT_EQ(last().picture.bits(), opening.bits()) << "M on the marker removes line and readout";
    EXPECT_EQ(text_or_empty(last().picture, 13), "");
    EXPECT_FALSE(analyzer::sample_marker.set);
}

// M away from the marker moves it to the cursor; M on the marker itself removes it.
TEST_F(TimingMarkerTest, MAwayFromTheMarkerMovesItToTheCursorAndMOnItRemovesIt) {
    run(keys_of("M") + repeat(key::Right, 5) + keys_of("MM"));
    // A dashed column: lit at y 40 and dark at 42, or the other way where the cursor crosses it.
    auto dashed_at = [](const Surface& s, int x) { return s.pixel(x, 40) != s.pixel(x, 42); };
    const Surface& moved = frames[7].picture; // after the second M, the cursor 5 samples on
    EXPECT_FALSE(dashed_at(moved, 330)) << "no marker left at the trigger";
    EXPECT_TRUE(dashed_at(moved, 340));
    EXPECT_EQ(text_or_empty(moved, 13), "cursor - marker  +0 clocks  +0.000 ns  --- Hz");
    EXPECT_FALSE(dashed_at(last().picture, 340));
    EXPECT_EQ(text_or_empty(last().picture, 13), "");
    EXPECT_FALSE(analyzer::sample_marker.set) << "the third M, on the marker, removed it";
}

TEST_F(TimingMarkerTest, MarkerStaysForTheNextVisitShowsInTheListingAndGoesWithALoadedCapture) {
    ScratchDir scratch;
    run(keys_of("M") + repeat(key::Right, 3));
    ASSERT_TRUE(analyzer::sample_marker.set);
    EXPECT_EQ(analyzer::sample_marker.index, 4094);
    run({});
    EXPECT_EQ(text_or_empty(last().picture, 13), "cursor - marker  +0 clocks  +0.000 ns  --- Hz");

    // The listing opens on 4082..4105: the marker's row is the 13th, line 13 under the header.
    console.push_key(key::Esc);
    analyzer::show_state_listing();
    EXPECT_EQ(console.line(13), "M  +0     +0.000     07ff   0000 0111 1111 1111");
    EXPECT_EQ(console.line(12), "   -1     -0.050     07fe   0000 0111 1111 1110");

    analyzer::save_capture("marked.cap");
    analyzer::load_capture("marked.cap");
    EXPECT_FALSE(analyzer::sample_marker.set);
    console.push_key(key::Esc);
    analyzer::show_state_listing();
    EXPECT_EQ(console.line(13), "   +0     +0.000     07ff   0000 0111 1111 1111");
}

} // namespace
} // namespace jex::testing
