// The timing view on the script console: what the surface shows before each key is read.
#include <algorithm>
#include <string>
#include <vector>

#include "analyzer/analyzer_state.h"
#include "analyzer/timing/timing_view.h"
#include "board/board_config.h"
#include "console/key_codes.h"
#include "platform/graphics/graphics.h"
#include "tests/support/fixtures.h"

namespace jex::analyzer {
namespace {

using graphics::Surface;
using graphics::surface;

// Drives the timing view with scripted keys and checks what it leaves on a monochrome 640x200
// surface. Keys are queued on the fake console, and a hook copies surface and text screen each
// time the view is about to read one, so a run of n keys plus the closing Esc leaves n + 1 frames.
// Helpers then work backwards from pixels and readout text to window start and cursor index, and
// compare each channel's two level rows with the shared sample buffer. Tests set the global
// analyzer state before the view starts, since the view takes its bounds, clock and samples from
// there.
constexpr const char* kTitle = "JEX LOGIC ANALYZER - TIMING";

// A snapshot held by value, because the view goes on drawing on the one shared surface after the
// key is read.
struct Frame {
    Surface picture;
    bool graphics;
    std::string text_screen;
};

struct Position {
    // Index of the sample in the leftmost plot column, worked out from the cursor column; without
    // a cursor line it can't be derived.
    int window; // -1 when the cursor line is off the screen
    int cursor;
};

class TimingViewTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        set_start_values();
        update_sample_period();
        // The hook fires before the key is handed over, so frames[k] shows the effect of keys 0 to
        // k - 1 and the last frame shows what Esc found.
        console.on_read = [this](const screen::ScriptBackend& c) {
            frames.push_back({surface(), c.in_graphics(), c.text()});
        };
    }

    // Runs the view over the keys, then Esc.
    void run(const std::vector<KeyCode>& keys) {
        // Frames are appended, not replaced, so a test that calls this in a loop clears them first
        // if it relies on indices or walks the whole list.
        for (KeyCode k : keys) console.push_key(k);
        console.push_key(key::Esc);
        show_timing();
        // A leftover key would mean that the view closed before the script was through.
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_FALSE(console.in_graphics());
    }

    // Needs at least one recorded frame: back() on an empty vector is undefined.
    const Frame& last() const { return frames.back(); }

    std::vector<Frame> frames;
};

std::vector<KeyCode> repeat(KeyCode k, int n) { return std::vector<KeyCode>(static_cast<std::size_t>(n), k); }
// The left list is taken by value and extended, so the operands stay unchanged and calls can be
// chained.
std::vector<KeyCode> operator+(std::vector<KeyCode> a, const std::vector<KeyCode>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<KeyCode> typed(const std::string& s) {
    std::vector<KeyCode> keys;
    for (char c : s) keys.push_back(key::from_char(c));
    return keys;
}

// Returns the first text whose top row is y, or null. The pointer goes into the surface's own
// list, so the surface must outlive it.
const Surface::Text* text_at_y(const Surface& s, int y) {
    for (const auto& t : s.texts())
        if (t.y == y) return &t;
    return nullptr;
}

// Row 199 lies below every channel row: only the cursor lights it.
int cursor_x(const Surface& s) {
    int found = -1;
    for (int x = 0; x < Surface::kWidth; ++x) {
        if (!s.pixel(x, 199)) continue;
        // A second lit column means that an old cursor line was not erased before the new one was
        // drawn.
        EXPECT_EQ(found, -1) << "two cursor lines";
        found = x;
    }
    return found;
}

// Recovers the view's position from the picture alone, at the default scale of 2 pixels a sample.
// The readout's first five characters are the offset from the trigger: "   +0" gives cursor 4094,
// and a line at x = 330 is (330 - 20) / 2 = 155 samples in, so the window starts at 3939.
Position position(const Surface& s) {
    const Surface::Text* readout = text_at_y(s, 20);
    if (!readout) {
        // ADD_FAILURE rather than ASSERT, which would need a void function; the -1 pair then fails
        // the caller's comparisons instead of a null pointer being read.
        ADD_FAILURE() << "no readout";
        return {-1, -1};
    }
    const int cursor = std::stoi(readout->text.substr(0, 5)) + kTriggerIndex;
    const int x = cursor_x(s);
    return {x < 0 ? -1 : cursor - (x - 20) / 2, cursor};
}

// Levels of every channel for samples first .. end - 1 of the window at s; nothing in between
// the two levels (no vertical lines); the cursor column is inverted.
void expect_waveforms(const Surface& s, int window, int end, int channels, int cursor_column) {
    // The plot holds 310 samples of 2 pixels from x = 20 to 639. All 310 are read from the buffer,
    // even those at or past end, so window may be at most 7882. Pass -1 as cursor_column when no
    // line is visible.
    for (int n = 0; n < channels; ++n) {
        for (int i = window; i < window + 310; ++i) {
            for (int x = 2 * (i - window) + 20; x < 2 * (i - window) + 22 && x < 640; ++x) {
                // The cursor inverts its column, so there a lit level turns dark and the empty
                // rows light up; the != below acts as exclusive or.
                const bool flip = x == cursor_column;
                // From end on neither level may be lit, which tells an undrawn sample from a low
                // one.
                const bool drawn = i < end;
                const bool high = (state.samples[static_cast<std::size_t>(i)] >> n) & 1;
                ASSERT_EQ(s.pixel(x, 10 * n + 43), (drawn && high) != flip) << "channel " << n << " sample " << i;
                ASSERT_EQ(s.pixel(x, 10 * n + 47), (drawn && !high) != flip) << "channel " << n << " sample " << i;
                for (int y = 10 * n + 44; y <= 10 * n + 46; ++y) ASSERT_EQ(s.pixel(x, y), flip) << x << "," << y;
            }
        }
    }
}

std::string without_blanks(std::string s) {
    std::erase_if(s, [](char ch) { return ch == ' ' || ch == '\n'; });
    return s;
}

// All four borders count as inside, so an 8 pixel high text at y = 5 covers rows 5 to 12.
bool inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

TEST_F(TimingViewTest, OpensOnTheTriggerWithTitleReadoutLabelsAndLevels) {
    run({});
    ASSERT_EQ(frames.size(), 1u);
    const Surface& s = last().picture;
    EXPECT_TRUE(last().graphics);
    EXPECT_EQ(cursor_x(s), 330);
    const Surface::Text* title = text_at_y(s, 5);
    const Surface::Text* readout = text_at_y(s, 20);
    ASSERT_TRUE(title && readout);
    EXPECT_EQ(title->text, kTitle);
    // Text is centred on x = 319 with 8 pixels a character: 27 characters are 216 pixels wide, and
    // half of that is 108.
    EXPECT_EQ(title->x, 211); // 319 - 216 / 2
    EXPECT_EQ(readout->text, "   +0     +0.000     07ff   0000 0111 1111 1111");
    EXPECT_EQ(readout->x, 319 - 376 / 2);
    for (int n = 0; n < 16; ++n) {
        const auto it = std::find_if(s.texts().begin(), s.texts().end(), [n](const Surface::Text& t) {
            return t.x == 2 && t.y == 10 * n + 42;
        });
        ASSERT_NE(it, s.texts().end()) << n;
        EXPECT_EQ(it->text, std::to_string(n));
    }
    // Title, readout and 16 labels; an extra text would be a leftover or a double drawing.
    EXPECT_EQ(s.texts().size(), 18u);
    // Outside the plot area a lit pixel must belong to the title, the readout or a label box.
    // Labels are 8 rows high in a pitch of 10 and up to two digits wide, hence columns 2 to 17.
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (!s.pixel(x, y) || (y >= 40 && x >= 20)) continue;
            const bool in_title = inside(x, y, 211, 5, 426, 12);
            const bool in_readout = inside(x, y, 131, 20, 506, 27);
            const bool in_label = y >= 42 && (y - 42) % 10 < 8 && inside(x, y, 2, 42, 17, 199);
            ASSERT_TRUE(in_title || in_readout || in_label) << x << "," << y;
        }
    }
    // The end is exclusive, so 4247 is the last sample drawn and the 310th column pair stays empty
    // although the cursor can stand there.
    expect_waveforms(s, 3939, 3939 + 309, 16, 330);
}

TEST_F(TimingViewTest, ReadoutFormats) {
    struct Case {
        std::int16_t clock_code;
        std::vector<KeyCode> keys;
        const char* readout;
    };
    // The start-up samples hold half their index: 4094 and 4095 both read 07ff, 4093 reads 07fe.
    // Home puts the cursor on 156, which is 156 - 4094 = -3938 samples or -196.900 at 0.05 a
    // sample, with value 78 = 004e. Clock code 1 shows no time column.
    const std::vector<Case> cases = {
        {1, {}, "   +0   07ff    0000 0111 1111 1111"},
        {1, {key::Right}, "   +1   07ff    0000 0111 1111 1111"},
        {7, {key::Left}, "   -1     -0.050     07fe   0000 0111 1111 1110"},
        {7, {key::Home}, "-3938   -196.900     004e   0000 0000 0100 1110"},
    };
    for (const Case& c : cases) {
        frames.clear();
        state.clock_code = c.clock_code;
        // Must follow the change of clock code, or the readout would still use the previous case's
        // period.
        update_sample_period();
        run(c.keys);
        const Surface::Text* readout = text_at_y(last().picture, 20);
        ASSERT_TRUE(readout);
        EXPECT_EQ(readout->text, c.readout);
        EXPECT_EQ(readout->x, 319 - 4 * static_cast<int>(readout->text.size()));
        int readouts = 0;
        for (const auto& t : last().picture.texts()) readouts += t.y == 20;
        EXPECT_EQ(readouts, 1) << "the old readout is cleared with its bar";
    }
}

TEST_F(TimingViewTest, WindowKeysMoveAndClampTheWindowAndReplaceTheCursor) {
    struct Case {
        std::int16_t first_valid, last_valid;
        std::vector<KeyCode> keys;
        int window, cursor;
    };
    // A page is 150 samples and a window reaches from its start to start + 309. The cursor keeps
    // its sample while that range holds it, otherwise it goes to start + 155. Two PgUp from 3939:
    // 3789 still reaches 4098 and keeps 4094, but 3639 ends at 3948, so the cursor becomes 3639 +
    // 155 = 3794.
    const std::vector<Case> cases = {
        {1, 8191, {}, 3939, 4094},
        {1, 8191, {key::Home}, 1, 156},
        {1, 8191, {key::End}, 7882, 8037},
        {1, 8190, {key::End}, 7881, 8036},
        {3839, 8191, {key::PgUp}, 3839, 4094},               // first_valid + 100 lands on first_valid
        {1, 8191, {key::PgUp, key::PgUp}, 3639, 3794},       // the trigger left the window: re-placed
        {1, 8191, {key::PgDn}, 4089, 4094},
        {1, 8191, {key::PgDn, key::PgDn}, 4239, 4394},
        {1, 4200, {key::PgDn, key::PgDn}, 3891, 4094},       // never past last_valid - 309
        {1, 8191, {key::Home, key::Center}, 3939, 4094},
        {5000, 8191, {}, 5000, 5155},
        {1, 8191, {0x4B34, 0x4B34, 0x4D36}, 3939, 4093},     // keypad 4 and 6 with NumLock on
        {1, 8191, {key::Up, key::Down, key::Ins}, 3939, 4094},
        {1, 8191, {key::Right, key::Right, key::PgUp}, 3789, 4096}, // a cursor still inside stays put
    };
    for (const Case& c : cases) {
        frames.clear();
        state.first_valid = c.first_valid;
        state.last_valid = c.last_valid;
        run(c.keys);
        const Position p = position(last().picture);
        EXPECT_EQ(p.window, c.window) << c.first_valid << ".." << c.last_valid << ", " << c.keys.size() << " keys";
        EXPECT_EQ(p.cursor, c.cursor) << c.first_valid << ".." << c.last_valid << ", " << c.keys.size() << " keys";
        // Drawing stops at the window's width or before last_valid - 1, whichever comes first:
        // with last_valid 8190 and window 7881 the exclusive end is 8189, not 8190.
        expect_waveforms(last().picture, p.window, std::min(p.window + 309, c.last_valid - 1), 16, cursor_x(last().picture));
    }
}

TEST_F(TimingViewTest, LeftAndRightStopAtTheEndsOfTheCursorRange) {
    run(std::vector<KeyCode>{key::Home} + repeat(key::Left, 156) + repeat(key::Right, 310));
    // frames[k] is the surface before key k: Home is 0, the 156th Left is 156, the 310th Right 466.
    EXPECT_EQ(position(frames[156].picture).cursor, 1);
    // Home leaves the cursor on 156, so 155 steps reach first_valid = 1 and the 156th must change
    // no pixel.
    EXPECT_EQ(frames[157].picture.bits(), frames[156].picture.bits());
    // From 1, 309 steps reach the window's last sample, 1 + 309 = 310; the extra Right neither
    // moves the cursor nor scrolls the window.
    EXPECT_EQ(position(frames[466].picture).cursor, 310);
    EXPECT_EQ(cursor_x(frames[466].picture), 638);
    EXPECT_EQ(last().picture.bits(), frames[466].picture.bits());
    EXPECT_EQ(position(last().picture).cursor, 310);
}

TEST_F(TimingViewTest, AfterEndWaveformsStopBeforeLastValidWhileTheCursorReachesIt) {
    state.last_valid = 8190;
    // End puts the cursor on 7881 + 155 = 8036, so 154 steps reach 8190 and the last one tests the
    // stop.
    run(std::vector<KeyCode>{key::End} + repeat(key::Right, 155));
    const Surface& s = last().picture;
    EXPECT_EQ(position(s).cursor, 8190);
    EXPECT_EQ(cursor_x(s), 638);
    expect_waveforms(s, 7881, 8189, 16, 638); // sample 8188 = last_valid - 2 is the last one drawn
    // Columns 636 and 637 belong to sample 7881 + 308 = 8189, which is last_valid - 1 and stays
    // blank between the last level and the cursor.
    for (int y = 40; y < 200; ++y) EXPECT_EQ(s.pixel(636, y) || s.pixel(637, y), false) << y;
}

TEST_F(TimingViewTest, SearchThatFindsNothingRecentresOnTheCursor) {
    // Bit 15 is never set in the start-up ramp.
    run(repeat(key::Right, 10) + typed("S1") + std::vector<KeyCode>{key::Enter} + typed("F "));
    // One entry on opening and one on the return from the text screen.
    EXPECT_EQ(console.graphics_entries, 2);
    EXPECT_FALSE(frames[11].graphics); // the pattern editor runs on the text screen
    // Frame 14 is taken before the blank is read, the key that dismisses the message.
    EXPECT_NE(frames[14].text_screen.find("NOT FOUND"), std::string::npos);
    const Position p = position(last().picture);
    // Ten steps right of the trigger; the window is then centred anew at 4104 - 155 = 3949.
    EXPECT_EQ(p.cursor, 4104);
    EXPECT_EQ(p.window, 3949);
    EXPECT_TRUE(last().graphics);
    EXPECT_EQ(text_at_y(last().picture, 5)->text, kTitle);
}

TEST_F(TimingViewTest, ForwardMatchAboveLastValidLeavesTheCursorRightOfTheWindow) {
    state.last_valid = 8000;
    state.samples[8100] = 0x8000;
    run(typed("s1") + std::vector<KeyCode>{key::Enter} + typed("f") + std::vector<KeyCode>{key::Right, key::Left});
    // Counted from the end: the last three frames precede Right, Left and Esc. A match returns to
    // the picture at once, with no key to dismiss.
    const Frame& found = frames[frames.size() - 3];
    EXPECT_EQ(position(found.picture).cursor, 8100);
    EXPECT_EQ(cursor_x(found.picture), -1);                  // 2 * (8100 - 7691) + 20 is off the surface
    expect_waveforms(found.picture, 7691, 7999, 16, -1);     // window last_valid - 309
    EXPECT_EQ(frames[frames.size() - 2].picture.bits(), found.picture.bits()); // Right: nothing
    EXPECT_EQ(position(last().picture).cursor, 8099);                          // Left steps back
}

TEST_F(TimingViewTest, EightChannelsDrawRowsZeroToSevenOnly) {
    board_config.channel_count = 8;
    run({});
    const Surface& s = last().picture;
    EXPECT_EQ(s.texts().size(), 10u); // title, readout, labels 0..7
    for (const auto& t : s.texts()) EXPECT_LE(t.y, 112);
    // The cursor line keeps its full height even where no channel rows are drawn.
    for (int y = 120; y < 200; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(s.pixel(x, y), x == 330) << x << "," << y;
    expect_waveforms(s, 3939, 3939 + 309, 8, 330);
}

// The line is drawn by inversion, so a second call with the same arguments erases it; moving the
// cursor depends on this. The surface is copied first because drawing changes it in place.
TEST_F(TimingViewTest, CursorDrawnTwiceLeavesTheSurfaceUnchanged) {
    draw_timing_window(3939);
    const Surface before = surface();
    draw_timing_cursor(3939, 4000, 0);
    EXPECT_NE(surface().bits(), before.bits());
    draw_timing_cursor(3939, 4000, 0);
    EXPECT_EQ(surface().bits(), before.bits());
    draw_timing_cursor(3939, 4000, 1);
    draw_timing_cursor(3939, 4000, 1); // the line goes again; the readout is rewritten in place
    // Sample 4000 lies 61 samples into the window, at x = 20 + 2 * 61 = 142.
    for (int y = 40; y < 200; ++y) EXPECT_EQ(surface().pixel(142, y), before.pixel(142, y));
    EXPECT_EQ(text_at_y(surface(), 20)->text.substr(0, 5), "  -94");
}

TEST_F(TimingViewTest, GraphicsFailuresTellTheUserAndWaitForOneKey) {
    struct Case {
        const char* what;
        int open_failure;      // backend code when the view opens
        int after_search;      // backend code when it comes back from a search
        bool corrupt_driver;
        std::vector<KeyCode> keys;
        const char* message;
        int entries;
    };
    // The last key of each script answers the message; no Esc follows, since the view must return
    // by itself. Only the search case enters graphics once before it fails.
    const std::vector<Case> cases = {
        {"driver", 0, 0, true, typed("x"), "graphics error: not a valid graphics driver", 0},
        {"open", -2, 0, false, typed("x"), "graphics error: graphics display not available", 0},
        {"search", 0, -3, false, typed("S") + std::vector<KeyCode>{key::Enter} + typed("Fx"),
         "graphics error: terminal too small for graphics (80x25 needed)", 1},
    };
    for (const Case& c : cases) {
        const AnalyzerState saved = state;
        // The driver image is global, so it is copied here and put back right after the run,
        // before any check.
        const graphics::DriverImage image = graphics::cga_driver_image;
        if (c.corrupt_driver) graphics::cga_driver_image.signature = 0;
        console.graphics_failure = c.open_failure;
        console.graphics_entries = 0;
        // Otherwise a message left by the case before could satisfy the search for the text below.
        console.screen().clear();
        console.on_read = [this, &c](const screen::ScriptBackend& b) {
            // The failure is armed at the first read outside graphics, which is in the pattern
            // editor. Set any earlier, it would already stop the view from opening.
            if (!b.in_graphics() && c.after_search) console.graphics_failure = c.after_search;
        };
        for (KeyCode k : c.keys) console.push_key(k);
        show_timing();
        graphics::cga_driver_image = image;
        EXPECT_EQ(console.keys_left(), 0u) << c.what;
        EXPECT_FALSE(console.in_graphics()) << c.what;
        EXPECT_EQ(console.graphics_entries, c.entries) << c.what;
        // After a search the message follows the prompt and may wrap: compare without blanks.
        const std::string screen = without_blanks(console.text());
        EXPECT_NE(screen.find(without_blanks(c.message) + "pressanykey"), std::string::npos) << c.what << "\n" << screen;
        EXPECT_EQ(state.first_valid, saved.first_valid);
        EXPECT_EQ(state.samples, saved.samples);
        console.graphics_failure = 0;
    }
}

TEST_F(TimingViewTest, HostileBoundsNeverLeadOutsideTheBuffer) {
    struct Case {
        std::int16_t first_valid, last_valid;
    };
    const Case cases[] = {{8191, 8190}, {-500, 20000}, {8000, 8100}, {-32768, -32768}, {32767, 32767},
                          {5, 100}, {7950, 8191}, {4094, 4094}};
    // The 320 steps each way exceed the 310 positions of a window, so the cursor is pushed against
    // both ends.
    const std::vector<KeyCode> keys = std::vector<KeyCode>{key::Home, key::End, key::PgUp, key::PgDn, key::Center,
        key::PgUp} + repeat(key::Right, 320) + repeat(key::Left, 320) + typed("S") +
        std::vector<KeyCode>{key::Enter} + typed("F") + std::vector<KeyCode>{key::End, key::Right};
    for (const Case& c : cases) {
        frames.clear();
        state.first_valid = c.first_valid;
        state.last_valid = c.last_valid;
        run(keys);
        for (const Frame& f : frames) {
            // Frames of the pattern editor show no timing picture to take a position from.
            if (!f.graphics) continue;
            const Position p = position(f.picture);
            ASSERT_TRUE(p.cursor >= 0 && p.cursor <= 8191) << c.first_valid << ".." << c.last_valid;
            if (p.window >= 0) {
                // The highest start at which start + 309 is still an index of the 8192 samples; a
                // start of -1 only says that the cursor is off the screen.
                ASSERT_LE(p.window, 8191 - 309) << c.first_valid << ".." << c.last_valid;
            }
        }
        // The view limits the bounds for its own use and must not write the limited values back.
        EXPECT_EQ(state.first_valid, c.first_valid); // kept raw
    }
    frames.clear();
    state.first_valid = 8191;
    state.last_valid = 8190;
    run({});
    // With first_valid 8191 the start is held at 7882. The usual 155 samples in would be 8037,
    // before first_valid, so the cursor goes to 8191 instead.
    EXPECT_EQ(position(last().picture).window, 7882);
    EXPECT_EQ(position(last().picture).cursor, 8191); // never before first_valid
}

} // namespace
} // namespace jex::analyzer
