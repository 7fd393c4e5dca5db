#include "analyzer/timing/timing_view.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "analyzer/analyzer_state.h"
#include "analyzer/listing/state_listing.h"
#include "analyzer/search/data_search.h"
#include "analyzer/timing/pulse_measure.h"
#include "analyzer/timing/timing_decoded.h"
#include "analyzer/timing/timing_edges.h"
#include "analyzer/timing/timing_marker.h"
#include "analyzer/timing/timing_picture.h"
#include "analyzer/timing/timing_rows.h"
#include "analyzer/timing/timing_scale.h"
#include "analyzer/timing/timing_trace.h"
#include "analyzer/timing/timing_view_state.h"
#include "analyzer/views/channel_names.h"
#include "analyzer/views/sample_bounds.h"
#include "analyzer/views/sample_marker.h"
#include "analyzer/views/sample_time.h"
#include "console/console.h"
#include "platform/graphics/graphics.h"

namespace jex::analyzer {
namespace gfx = jex::graphics;

TimingView timing{0, 0, kDefaultScale, -1, false};

namespace {

constexpr int kCursorTop = 40, kCursorBottom = 199;
constexpr int kTitleY = 5, kReadoutY = 20, kCentreX = 319;
constexpr char kTitle[] = "JEX LOGIC ANALYZER - TIMING";

const TimingWork* work = nullptr; // while the view does work between keys
char note[48] = "";               // after the title, while there is one

// While keys are typed ahead (a paste, a held key) the window is only owed: the next key would
// draw over it. It is drawn before the view waits for a key, and before W saves the picture.
bool window_owed = false;

int span() { return scale_span(timing.scale); }
int centred_start() {
    return std::max(kTriggerIndex - scale_cursor_offset(timing.scale), static_cast<int>(state.first_valid));
}
int end_start() { return state.last_valid - span(); }

void draw_centred_text(int y, const char* text) {
    int half = gfx::textwidth(text) / 2;
    gfx::bar(kCentreX - half, y, half + kCentreX, y + gfx::textheight(text));
    gfx::outtextxy(kCentreX - half, y, text);
}

// The title names the scale while it is not the opening one, then the note.
void draw_title() {
    const TimingScale s = timing_scale(timing.scale);
    char scale[24] = "";
    if (timing.scale != kDefaultScale && s.samples == 1)
        std::snprintf(scale, sizeof scale, "  %d PIXEL%s/SAMPLE", s.pixels, s.pixels > 1 ? "S" : "");
    else if (timing.scale != kDefaultScale)
        std::snprintf(scale, sizeof scale, "  %d SAMPLES/PIXEL", s.samples);
    char text[sizeof kTitle + sizeof scale + sizeof note + 2];
    std::snprintf(text, sizeof text, "%s%s%s%s", kTitle, scale, note[0] ? "  " : "", note);
    draw_centred_text(kTitleY, text);
}

void draw_labels() {
    char label[16];
    for (int row = 0; row < timing_rows.count; ++row) gfx::outtextxy(2, row_top(row), row_label(row, label));
}

void format_readout(int c, char* text, std::size_t size) {
    const std::uint16_t sample = state.samples[static_cast<std::size_t>(clamp_index(c))];
    char bits[20];
    format_binary16(sample, bits);
    const int clock = c - kTriggerIndex;
    if (!views_show_times()) {
        std::snprintf(text, size, "%+5d   %04x    %s", clock, static_cast<unsigned>(sample), bits);
    } else {
        char time[kSampleTimeSize];
        std::snprintf(text, size, "%+5d%s     %04x   %s", clock, format_sample_time(c, time), static_cast<unsigned>(sample), bits);
    }
}

void fail(int code) {
    print_formatted("graphics error: %s\n", gfx::grapherrormsg(code));
    print_formatted("press any key\n");
    wait_for_any_key();
}

// 0, or the error code of entering graphics.
int enter_graphics() {
    int driver = gfx::kCgaDriver, mode = gfx::kCgaHighMode;
    gfx::initgraph(&driver, &mode, "");
    return gfx::graphresult();
}

// W: the picture to a file; the view comes back as it was. False when graphics cannot be
// entered again.
bool picture_from_view() {
    hold_timing_work();
    save_timing_picture();
    if (int code = enter_graphics(); code != 0) {
        fail(code);
        return false;
    }
    show_window();
    return true;
}

bool search_from_cursor() { return through_text_screen(search_samples, timing.cursor_index); }

int home_start(int) { return state.first_valid; }
int page_up_start(int s) { return std::max(s - scale_page(timing.scale), static_cast<int>(state.first_valid)); }
int page_down_start(int s) { return std::min(s + scale_page(timing.scale), end_start()); }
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
    const int c = timing.cursor_index, step = scale_cursor_step(timing.scale);
    if (scan == key::scan(key::Left)) {
        if (c > cursor_first()) step_cursor_to(std::max(c - step, cursor_first()));
        return;
    }
    if (scan == key::scan(key::Right)) {
        if (c < cursor_limit()) step_cursor_to(std::min(c + step, cursor_limit()));
        return;
    }
    for (const auto& k : kWindowKeys) {
        if (k.scan != scan) continue;
        timing.window_start = bounded_start(k.new_start(timing.window_start));
        place_cursor();
        show_window();
        return;
    }
}

// Each visit opens at the opening scale with no channel chosen; the marker stays with its capture.
void reset_view() { timing = {0, 0, kDefaultScale, -1, false}; }

// False when the view opens on nothing (the user has been told why).
bool open_view() {
    if (int code = gfx::registerbgidriver(&gfx::cga_driver_image); code < 0) {
        fail(code);
        return false;
    }
    if (int code = enter_graphics(); code != 0) {
        fail(code);
        return false;
    }
    reset_view();
    read_channel_names();
    lay_out_rows();
    timing.window_start = bounded_start(centred_start());
    const int s = timing.window_start;
    timing.cursor_index = static_cast<std::int16_t>(
        s <= kTriggerIndex && kTriggerIndex <= s + span() ? kTriggerIndex : s + scale_cursor_offset(timing.scale));
    place_cursor();
    show_window();
    return true;
}

// Until a key waits: the work's steps while it has any; false when the work ended the view.
bool work_until_key() {
    if (!work) return true;
    for (;;) {
        if (key_waiting()) return true;
        const int step = work->step();
        if (step == kWorkEnds) return false;
        if (step == kWorkIdle) return true; // read_key waits for the key
    }
}

// One key of the view; false when it ends the view.
bool act_on_key(KeyCode k) {
    if (work && work->key && work->key(k)) return true;
    if (key::character(k) == 0x1B) return false;
    if (key::upper(k) == 0x53 && !search_from_cursor()) return false;
    if (key::upper(k) == 'W' && !picture_from_view()) return false;
    const int added = act_on_added_key(k);
    if (added < 0) return false;
    if (added == 0) act_on_scan(key::scan(k));
    return true;
}

void run_view() {
    if (!open_view()) return;
    while (work_until_key()) {
        if (window_owed) show_window();
        const KeyCode k = read_key();
        if (window_owed && key::upper(k) == 'W') draw_window();
        if (!act_on_key(k)) break;
    }
    gfx::closegraph();
    reset_view();
}

} // namespace

// Zoomed out, a window may start before first_valid: the samples there are no capture, and the
// cursor does not go onto them.
int cursor_first() { return std::min(std::max(static_cast<int>(timing.window_start), bounded_first_valid()), cursor_limit()); }
int cursor_limit() { return std::min(timing.window_start + span(), kLastIndex); }

// Whatever the valid range says (a capture file may hold anything), the window and cursor stay
// where every sample they read is inside the buffer. A window longer than the buffer (zoomed
// out) may begin as late as first_valid, so the whole range shows from its first sample.
std::int16_t bounded_start(int start) {
    const int highest = kLastIndex - span() >= 0 ? kLastIndex - span() : bounded_first_valid();
    return static_cast<std::int16_t>(std::clamp(start, 0, highest));
}

void place_cursor() {
    const int c = timing.cursor_index, s = timing.window_start;
    if (c < cursor_first() || c > cursor_limit())
        timing.cursor_index = static_cast<std::int16_t>(std::clamp(s + scale_cursor_offset(timing.scale), cursor_first(), cursor_limit()));
}

void show_window() {
    window_owed = typeahead();
    if (!window_owed) draw_window();
}

void draw_window() {
    window_owed = false;
    draw_timing_window(timing.window_start);
    toggle_label_highlight(timing.channel);
    toggle_marker_line(timing.scale, timing.window_start);
    draw_timing_cursor(timing.window_start, timing.cursor_index, 1);
}

void step_cursor_to(int index) {
    draw_timing_cursor(timing.window_start, timing.cursor_index, 0);
    timing.cursor_index = static_cast<std::int16_t>(index);
    draw_timing_cursor(timing.window_start, timing.cursor_index, 1);
}

// The upper clamp is applied last, so it wins when the two conflict.
void centre_on(int index) {
    int start = std::max(index - scale_cursor_offset(timing.scale), static_cast<int>(state.first_valid));
    start = std::min(start, end_start());
    timing.window_start = bounded_start(start);
    timing.cursor_index = static_cast<std::int16_t>(clamp_index(index));
}

void go_to(int index) {
    if (index >= cursor_first() && index <= cursor_limit()) {
        step_cursor_to(index);
        return;
    }
    centre_on(index);
    show_window();
}

void hold_timing_work() {
    if (work && work->hold) work->hold();
}

const char* timing_work_help() { return work ? work->help : nullptr; }

bool through_text_screen(std::int16_t (*step)(std::int16_t from), int from) {
    hold_timing_work();
    gfx::closegraph();
    const int r = clamp_index(step(static_cast<std::int16_t>(from)));
    if (int code = enter_graphics(); code != 0) {
        fail(code);
        return false;
    }
    lay_out_rows();
    centre_on(r);
    show_window();
    return true;
}

bool through_text_screen(void (*step)()) {
    hold_timing_work();
    gfx::closegraph();
    step();
    if (int code = enter_graphics(); code != 0) {
        fail(code);
        return false;
    }
    lay_out_rows(); // the rows, and with them the window's width, may have changed
    timing.window_start = bounded_start(timing.window_start);
    place_cursor();
    show_window();
    return true;
}

void draw_timing_window(std::int16_t window_start) {
    lay_out_rows();
    gfx::setwritemode(gfx::kCopyMode);
    gfx::cleardevice();
    gfx::setfillstyle(gfx::kEmptyFill, 0);
    draw_title();
    const int s = window_start;
    const int e = std::min({s + span(), state.last_valid - 1, kSampleCount});
    // Where the traces lie, for a terminal that shows them as rows of text.
    gfx::settracelayout({timing_rows.count, row_top(0), 10, 1, 5, plot_left(), timing_scale(timing.scale).pixels, kCursorTop});
    draw_labels();
    draw_traces(timing.scale, s, std::max(s, bounded_first_valid()), e);
    draw_decoded_rows(timing.scale, s, s + span());
}

void draw_channel_line() {
    if (timing.channel < 0) return;
    gfx::setwritemode(gfx::kCopyMode);
    gfx::setfillstyle(gfx::kEmptyFill, 0);
    gfx::bar(0, kChannelLineY, gfx::Surface::kWidth - 1, kChannelLineY + gfx::textheight("M") - 1);
    char text[81];
    if (timing.counting) format_count(timing.channel, text, sizeof text);
    else format_cycle(measure_cycle(timing.cursor_index, timing.channel), timing.channel, text, sizeof text);
    gfx::outtextxy(std::max(0, kCentreX - gfx::textwidth(text) / 2), kChannelLineY, text);
}

void draw_timing_cursor(std::int16_t window_start, std::int16_t cursor_index, int readout) {
    gfx::setwritemode(gfx::kXorMode);
    const int x = scale_x(timing.scale, cursor_index, window_start);
    gfx::line(x, kCursorTop, x, kCursorBottom);
    if (!readout) return;
    gfx::setwritemode(gfx::kCopyMode);
    gfx::setfillstyle(gfx::kEmptyFill, 0);
    char text[64];
    format_readout(cursor_index, text, sizeof text);
    draw_centred_text(kReadoutY, text);
    if (sample_marker.set) draw_marker_readout(cursor_index);
    draw_channel_line();
}

void show_timing() { run_view(); }

void show_timing_with(const TimingWork& with) {
    work = &with;
    run_view();
    work = nullptr;
    note[0] = '\0';
}

void set_timing_note(const char* text) {
    std::snprintf(note, sizeof note, "%s", text);
    if (!gfx::graphics_active()) return;
    gfx::setwritemode(gfx::kCopyMode);
    gfx::setfillstyle(gfx::kEmptyFill, 0);
    gfx::bar(0, kTitleY, gfx::Surface::kWidth - 1, kTitleY + gfx::textheight("M") - 1); // a longer title before
    draw_title();
}

void show_new_capture() {
    timing.window_start = bounded_start(timing.window_start);
    place_cursor();
    show_window();
}

void move_timing_cursor(int index) { go_to(clamp_index(index)); }

// T and 5 do what the keypad's centre does.
void go_to_trigger() { act_on_scan(key::scan(key::Center)); }

} // namespace jex::analyzer
