#include "analyzer/timing_view.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "analyzer/analyzer_state.h"
#include "analyzer/data_search.h"
#include "analyzer/sample_bounds.h"
#include "analyzer/state_listing.h"
#include "analyzer/timing_picture.h"
#include "board/board_config.h"
#include "console/console.h"
#include "platform/graphics/graphics.h"

namespace jex::analyzer {
namespace gfx = jex::graphics;
namespace {

constexpr int kWindowSpan = 309;    // samples drawn: start .. start + 308; cursor up to start + 309
constexpr int kPageStep = 150;
constexpr int kCursorOffset = 155;  // where a re-placed cursor goes, and the centring of a search hit
constexpr int kCentredStart = kTriggerIndex - kCursorOffset; // 3939
constexpr int kMaxWindowStart = kLastIndex - kWindowSpan;   // the cursor range still ends in the buffer
constexpr int kLeftMargin = 20;     // x of the first sample; labels sit left of it
constexpr int kCursorTop = 40, kCursorBottom = 199;
constexpr int kTitleY = 5, kReadoutY = 20, kCentreX = 319;
constexpr const char* kTitle = "JEX LOGIC ANALYZER - TIMING";

struct TimingView {
    std::int16_t window_start;
    std::int16_t cursor_index;
};
TimingView view;

int sample_x(int index, int start) { return 2 * (index - start) + kLeftMargin; }

// Whatever the valid range says (a capture file may hold anything), the window and cursor stay
// where every sample they read is inside the buffer.
std::int16_t bounded_start(int start) { return static_cast<std::int16_t>(std::clamp(start, 0, kMaxWindowStart)); }

int centred_start() { return std::max(kCentredStart, static_cast<int>(state.first_valid)); }
int end_start() { return state.last_valid - kWindowSpan; }

void draw_centred_text(int y, const char* text) {
    int half = gfx::textwidth(text) / 2;
    gfx::bar(kCentreX - half, y, half + kCentreX, y + gfx::textheight(text));
    gfx::outtextxy(kCentreX - half, y, text);
}

// Samples first .. e - 1 of the window starting at s (first > s only for a start below 0).
void draw_channel(int n, int s, int first, int e) {
    char label[12];
    std::snprintf(label, sizeof label, "%d", n);
    gfx::outtextxy(2, 10 * n + 42, label);
    const std::uint16_t mask = static_cast<std::uint16_t>(1u << n);
    for (int i = first; i < e;) {
        const int v = state.samples[static_cast<std::size_t>(i)] & mask;
        int j = i + 1;
        while (j < e && (state.samples[static_cast<std::size_t>(j)] & mask) == v) ++j;
        const int y = v ? 10 * n + 43 : 10 * n + 47;
        gfx::line(sample_x(i, s), y, sample_x(j, s) - 1, y);
        i = j;
    }
}

void format_readout(int c, char* text, std::size_t size) {
    const std::uint16_t sample = state.samples[static_cast<std::size_t>(clamp_index(c))];
    char bits[20];
    format_binary16(sample, bits);
    const int clock = c - kTriggerIndex;
    if (state.clock_code == 1) {
        std::snprintf(text, size, "%+5d   %04x    %s", clock, static_cast<unsigned>(sample), bits);
    } else {
        const float time = static_cast<float>(clock) * state.sample_period;
        std::snprintf(text, size, "%+5d%+11.3f     %04x   %s", clock, static_cast<double>(time),
                      static_cast<unsigned>(sample), bits);
    }
}

void fail(int code) {
    print_formatted("graphics error: %s\n", gfx::grapherrormsg(code));
    print_formatted("press any key\n");
    read_char();
}

// 0, or the error code of entering graphics.
int enter_graphics() {
    int driver = gfx::kCgaDriver, mode = gfx::kCgaHighMode;
    gfx::initgraph(&driver, &mode, "");
    return gfx::graphresult();
}

void place_cursor() {
    const int c = view.cursor_index, s = view.window_start;
    if (c < s || c > s + kWindowSpan) view.cursor_index = static_cast<std::int16_t>(s + kCursorOffset);
}

void show_window() {
    draw_timing_window(view.window_start);
    draw_timing_cursor(view.window_start, view.cursor_index, 1);
}

// Leaves graphics for the search and comes back centred on its result. False when graphics
// cannot be entered again; the result is dropped then.
bool search_from_cursor() {
    gfx::closegraph();
    const int r = clamp_index(search_samples(view.cursor_index));
    if (int code = enter_graphics(); code != 0) {
        fail(code);
        return false;
    }
    int start = std::max(r - kCursorOffset, static_cast<int>(state.first_valid));
    start = std::min(start, end_start());
    view.window_start = bounded_start(start);
    view.cursor_index = static_cast<std::int16_t>(r);
    show_window();
    return true;
}

// W: the picture to a file; the view comes back as it was. False when graphics cannot be
// entered again.
bool picture_from_view() {
    save_timing_picture();
    if (int code = enter_graphics(); code != 0) {
        fail(code);
        return false;
    }
    show_window();
    return true;
}

void step_cursor(int delta) {
    draw_timing_cursor(view.window_start, view.cursor_index, 0);
    view.cursor_index = static_cast<std::int16_t>(view.cursor_index + delta);
    draw_timing_cursor(view.window_start, view.cursor_index, 1);
}

int home_start(int) { return state.first_valid; }
int page_up_start(int s) { return std::max(s - kPageStep, static_cast<int>(state.first_valid)); }
int page_down_start(int s) { return std::min(s + kPageStep, end_start()); }
int centre_start(int) { return centred_start(); }
int last_start(int) { return end_start(); }

struct WindowKey {
    std::uint8_t scan;
    int (*new_start)(int start);
};
constexpr std::array<WindowKey, 5> kWindowKeys = {{
    {key::scan(key::Home), home_start},
    {key::scan(key::PgUp), page_up_start},
    {key::scan(key::Center), centre_start},
    {key::scan(key::End), last_start},
    {key::scan(key::PgDn), page_down_start},
}};

void act_on_scan(std::uint8_t scan) {
    if (scan == key::scan(key::Left)) {
        if (view.cursor_index > view.window_start) step_cursor(-1);
        return;
    }
    if (scan == key::scan(key::Right)) {
        if (view.cursor_index < view.window_start + kWindowSpan) step_cursor(+1);
        return;
    }
    for (const auto& k : kWindowKeys) {
        if (k.scan != scan) continue;
        view.window_start = bounded_start(k.new_start(view.window_start));
        draw_timing_window(view.window_start);
        place_cursor();
        draw_timing_cursor(view.window_start, view.cursor_index, 1);
        return;
    }
}

} // namespace

void draw_timing_window(std::int16_t window_start) {
    gfx::setwritemode(gfx::kCopyMode);
    gfx::cleardevice();
    gfx::setfillstyle(gfx::kEmptyFill, 0);
    draw_centred_text(kTitleY, kTitle);
    const int s = window_start;
    const int e = std::min({s + kWindowSpan, state.last_valid - 1, kSampleCount});
    const int channels = std::clamp(static_cast<int>(board_config.channel_count), 0, 16);
    for (int n = 0; n < channels; ++n) draw_channel(n, s, std::max(s, 0), e);
}

void draw_timing_cursor(std::int16_t window_start, std::int16_t cursor_index, int readout) {
    gfx::setwritemode(gfx::kXorMode);
    const int x = sample_x(cursor_index, window_start);
    gfx::line(x, kCursorTop, x, kCursorBottom);
    if (!readout) return;
    gfx::setwritemode(gfx::kCopyMode);
    gfx::setfillstyle(gfx::kEmptyFill, 0);
    char text[64];
    format_readout(cursor_index, text, sizeof text);
    draw_centred_text(kReadoutY, text);
}

void show_timing() {
    if (int code = gfx::registerbgidriver(&gfx::cga_driver_image); code < 0) return fail(code);
    if (int code = enter_graphics(); code != 0) return fail(code);
    view.window_start = bounded_start(centred_start());
    const int s = view.window_start;
    view.cursor_index = static_cast<std::int16_t>(
        s <= kTriggerIndex && kTriggerIndex <= s + kWindowSpan ? kTriggerIndex : s + kCursorOffset);
    draw_timing_window(view.window_start);
    gfx::setwritemode(gfx::kXorMode);
    draw_timing_cursor(view.window_start, view.cursor_index, 1);
    for (;;) {
        const KeyCode k = read_key();
        if (key::character(k) == 0x1B) {
            gfx::closegraph();
            return;
        }
        if (key::upper(k) == 0x53 && !search_from_cursor()) return;
        if (key::upper(k) == 'W' && !picture_from_view()) return;
        act_on_scan(key::scan(k));
    }
}

} // namespace jex::analyzer
