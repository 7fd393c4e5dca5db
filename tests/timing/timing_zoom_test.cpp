// Zoom in the timing view: the waveforms at every scale and the view's keys at other scales.
#include <cstdlib>
#include <string>

#include "board/board_config.h"
#include "tests/timing/timing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::state;
using graphics::Surface;

const std::string kTitle = "JEX LOGIC ANALYZER - TIMING";

// Which samples of the window at start land in pixel column x, worked out from the scale's
// pixels and samples per step alone; every level that occurs there must be lit, and the rows
// between the levels exactly where both occur.
void expect_columns(const Surface& s, int level, int start, int end) {
    const analyzer::TimingScale scale = analyzer::timing_scale(level);
    for (int x = 20; x < 640; ++x) {
        const int first = scale.samples == 1 ? start + (x - 20) / scale.pixels : start + (x - 20) * scale.samples;
        const int last = scale.samples == 1 ? first : first + scale.samples - 1;
        for (int n = 0; n < 16; ++n) {
            bool high = false, low = false;
            for (int i = first; i <= last && i < end; ++i) {
                const bool bit = (state.samples[static_cast<std::size_t>(i)] >> n) & 1;
                high |= bit;
                low |= !bit;
            }
            ASSERT_EQ(s.pixel(x, 10 * n + 43), high) << "level " << level << " x " << x << " channel " << n;
            ASSERT_EQ(s.pixel(x, 10 * n + 47), low) << "level " << level << " x " << x << " channel " << n;
            for (int y = 10 * n + 44; y <= 10 * n + 46; ++y)
                ASSERT_EQ(s.pixel(x, y), high && low) << "level " << level << " x " << x << " y " << y;
        }
    }
}

// x of the column that shows sample i, and whether channel n is lit at its high level there.
bool high_shown(const Surface& s, int level, int start, int i, int n) {
    return s.pixel(analyzer::scale_x(level, i, start), 10 * n + 43);
}

class TimingZoomTest : public TimingKeysTest {
protected:
    void TearDown() override {
        analyzer::timing.scale = analyzer::kDefaultScale;
        TimingKeysTest::TearDown();
    }
};

TEST_F(TimingZoomTest, AOneSamplePulseStaysVisibleAtEveryScaleAndEveryColumnShowsItsLevels) {
    constexpr int kStart = 1000;
    for (int level = analyzer::kFinestScale; level <= analyzer::kCoarsestScale; ++level) {
        analyzer::timing.scale = level;
        const int end = std::min(kStart + analyzer::scale_span(level), 8190);
        for (int pulse : {kStart, kStart + 1, (kStart + end) / 2, end - 1}) {
            state.samples.fill(0x0000);
            state.samples[static_cast<std::size_t>(pulse)] = 0xFFFF;
            analyzer::draw_timing_window(kStart);
            for (int n = 0; n < 16; ++n) ASSERT_TRUE(high_shown(graphics::surface(), level, kStart, pulse, n)) << level << " " << pulse;
            expect_columns(graphics::surface(), level, kStart, end);
        }
        std::srand(static_cast<unsigned>(level) + 1u);
        for (auto& sample : state.samples) sample = static_cast<std::uint16_t>(std::rand() & std::rand() & 0xFFFF);
        analyzer::draw_timing_window(kStart);
        expect_columns(graphics::surface(), level, kStart, end);
    }
}

TEST_F(TimingZoomTest, MinusZoomsOutUntilTheWholeValidRangeIsInOneWindow) {
    struct Case {
        std::int16_t first_valid, last_valid;
        int coarsest;     // where '-' stops
        int window_start; // of the coarsest window
        const char* title;
    };
    const Case cases[] = {
        {1, 8191, 8, 1, "  16 SAMPLES/PIXEL"},
        {5000, 5900, 5, 5000, "  2 SAMPLES/PIXEL"},
        {8000, 8190, 3, 7882, ""}, // the default window already holds it: nothing happens
    };
    for (const Case& c : cases) {
        state.first_valid = c.first_valid;
        state.last_valid = c.last_valid;
        state.samples.fill(0x0000);
        state.samples[static_cast<std::size_t>(c.first_valid)] = 0x0001;     // both ends of the range
        state.samples[static_cast<std::size_t>(c.last_valid - 2)] = 0x0001;  // (last_valid - 1 is never drawn)
        run(repeat(key::from_char('-'), 7));
        const TimingFrame& f = last();
        EXPECT_EQ(f.view.scale, c.coarsest) << c.first_valid;
        EXPECT_EQ(f.view.window_start, c.window_start) << c.first_valid;
        EXPECT_EQ(text_or_empty(f.picture, 5), kTitle + c.title);
        EXPECT_TRUE(high_shown(f.picture, c.coarsest, c.window_start, c.first_valid, 0)) << c.first_valid;
        EXPECT_TRUE(high_shown(f.picture, c.coarsest, c.window_start, c.last_valid - 2, 0)) << c.first_valid;
        EXPECT_EQ(frames[6].picture.bits(), f.picture.bits()) << "a further '-' changes nothing";
    }
}

TEST_F(TimingZoomTest, PlusZoomsInAroundTheCursorToSixteenPixelsPerSampleAndMinusOut) {
    const KeyCode keypad_plus = 0x4E2B, keypad_minus = 0x4A2D; // BIOS words of the keypad keys
    run(repeat(key::from_char('+'), 4) + std::vector<KeyCode>{keypad_minus} + repeat(key::from_char('-'), 3) +
        std::vector<KeyCode>{keypad_plus});
    // The cursor stays on the trigger and in its pixel column as far as the scale allows: column
    // 310 at 2 pixels per sample, 308 at 4, 304 at 8 and 16 and again on the way out.
    const int starts[] = {3939, 4017, 4056, 4075, 4075, 4056, 4018, 3942, 3790, 3942};
    const int scales[] = {3, 2, 1, 0, 0, 1, 2, 3, 4, 3};
    for (std::size_t i = 0; i < std::size(starts); ++i) {
        EXPECT_EQ(frames[i].view.window_start, starts[i]) << i;
        EXPECT_EQ(frames[i].view.scale, scales[i]) << i;
        EXPECT_EQ(frames[i].view.cursor_index, 4094) << i;
    }
    EXPECT_EQ(text_or_empty(frames[3].picture, 5), kTitle + "  16 PIXELS/SAMPLE");
    EXPECT_EQ(text_or_empty(frames[8].picture, 5), kTitle + "  1 PIXEL/SAMPLE");
    EXPECT_EQ(frames[4].picture.bits(), frames[3].picture.bits()) << "no scale beyond 16 pixels per sample";
    // Back at the default scale the frame is the default drawing of its window.
    EXPECT_EQ(text_or_empty(frames[7].picture, 5), kTitle);
    analyzer::draw_timing_window(3942);
    analyzer::draw_timing_cursor(3942, 4094, 1);
    EXPECT_EQ(frames[7].picture.bits(), graphics::surface().bits());
}

TEST_F(TimingZoomTest, ViewKeysKeepTheirMeaningAtOtherScales) {
    struct Case {
        const char* zoom; // typed first
        std::vector<KeyCode> keys;
        int window, cursor;
    };
    const std::vector<Case> cases = {
        {"+++", {}, 4075, 4094},
        {"+++", {key::Right}, 4075, 4095},                 // one sample, 16 pixels on
        {"+++", {key::Left, key::Left}, 4075, 4092},
        {"+++", {key::Home}, 1, 20},                       // re-placed 310 pixels in
        {"+++", {key::End}, 8154, 8173},                   // 8191 - 37
        {"+++", {key::PgDn}, 4093, 4094},                  // a page of 18 samples
        {"+++", {key::Home, key::Center}, 4075, 4075 + 19},
        {"---", {}, 2854, 4094},
        {"---", {key::Right}, 2854, 4098},                 // one pixel column: 4 samples
        {"---", {key::Right, key::Left}, 2854, 4094},
        {"---", {key::PgUp}, 1654, 4094},                  // a page of 1200 samples
        {"---", {key::End}, 5712, 6952},                   // 8191 - 2479, re-placed 1240 in
        {"---", {key::Home}, 1, 1241},
        {"---", {key::Home, key::Center}, 2854, 4094},
    };
    for (const Case& c : cases) {
        run(keys_of(c.zoom) + c.keys);
        EXPECT_EQ(last().view.window_start, c.window) << c.zoom << " " << c.keys.size();
        EXPECT_EQ(last().view.cursor_index, c.cursor) << c.zoom << " " << c.keys.size();
        // The readout names the sample under the cursor, the cursor line stands on its column.
        const std::string readout = text_or_empty(last().picture, 20);
        ASSERT_FALSE(readout.empty());
        EXPECT_EQ(std::stoi(readout.substr(0, 5)), c.cursor - 4094);
        const int x = analyzer::scale_x(last().view.scale, c.cursor, c.window);
        EXPECT_NE(last().picture.pixel(x, 199), false) << c.zoom << " " << c.keys.size();
    }
}

// Zoomed out far enough, the window starts before first_valid (it stays inside the buffer): the
// samples before first_valid are no capture, so no level is drawn for them and the cursor never
// stands on them.
TEST_F(TimingZoomTest, ZoomedOutSamplesBeforeTheValidRangeAreNeitherDrawnNorRead) {
    state.samples.fill(0x0000);
    state.first_valid = 4089;
    state.last_valid = 8190;
    run(keys_of("----") + std::vector<KeyCode>{key::Home} + repeat(key::Left, 40) + keys_of("-") + repeat(key::Left, 40) +
        std::vector<KeyCode>{key::PgUp, key::Center} + repeat(key::Left, 400));
    bool started_before = false;
    for (const TimingFrame& f : frames) {
        ASSERT_GE(f.view.cursor_index, 4089) << "scale " << f.view.scale;
        EXPECT_GE(std::stoi(text_or_empty(f.picture, 20).substr(0, 5)), -5);
        const analyzer::TimingScale scale = analyzer::timing_scale(f.view.scale);
        started_before |= f.view.window_start < 4089;
        for (int x = 20; x < 640; ++x) {
            const int last = f.view.window_start + (scale.samples == 1 ? (x - 20) / scale.pixels : (x - 20) * scale.samples + scale.samples - 1);
            if (last >= 4089) break;
            for (int n = 0; n < 16; ++n)
                ASSERT_FALSE(f.picture.pixel(x, 10 * n + 47)) << "scale " << f.view.scale << " x " << x << " channel " << n;
        }
    }
    EXPECT_TRUE(started_before);
}

TEST_F(TimingZoomTest, HostileBoundsStayInsideTheBufferAtEveryScaleWithTheAddedKeys) {
    struct Case {
        std::int16_t first_valid, last_valid;
    };
    const Case cases[] = {{8191, 8190}, {-500, 20000}, {8000, 8100}, {-32768, -32768}, {32767, 32767},
                          {5, 100}, {7950, 8191}, {4094, 4094}, {0, 8191}};
    std::vector<KeyCode> keys;
    for (int i = 0; i < 7; ++i) {
        keys = keys + keys_of("-M]][") + std::vector<KeyCode>{key::End, key::Right, key::Down, key::PgDn} +
               keys_of("]M") + std::vector<KeyCode>{key::Home, key::Left} + keys_of("[");
    }
    for (int i = 0; i < 10; ++i) {
        keys = keys + keys_of("+]") + std::vector<KeyCode>{key::End} + repeat(key::Right, 40) + keys_of("[M") +
               std::vector<KeyCode>{key::Home, key::PgUp, key::Center} + repeat(key::Left, 40) + keys_of("M");
    }
    for (const Case& c : cases) {
        state.first_valid = c.first_valid;
        state.last_valid = c.last_valid;
        run(keys);
        for (const TimingFrame& f : frames) {
            ASSERT_GE(f.view.cursor_index, 0) << c.first_valid << ".." << c.last_valid;
            ASSERT_LE(f.view.cursor_index, 8191) << c.first_valid << ".." << c.last_valid;
            ASSERT_GE(f.view.window_start, 0) << c.first_valid << ".." << c.last_valid;
            ASSERT_LE(f.view.window_start, 8191) << c.first_valid << ".." << c.last_valid;
            const int span = analyzer::scale_span(f.view.scale);
            if (span < 8191) {
                ASSERT_LE(f.view.window_start + span, 8191) << c.first_valid << ".." << c.last_valid;
            }
        }
        EXPECT_EQ(state.first_valid, c.first_valid); // kept raw
    }
}

} // namespace
} // namespace jex::testing
