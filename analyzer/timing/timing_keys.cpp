// The timing view's added keys: zoom (+ -), marker (M), channel and edges (Up Down [ ]),
// find again (N B) and the key help (F1). None of them is a key the view used before.
#include <algorithm>
#include <array>

#include "analyzer/analyzer_state.h"
#include "analyzer/search/data_search.h"
#include "analyzer/search/find_again.h"
#include "analyzer/timing/timing_edges.h"
#include "analyzer/timing/timing_marker.h"
#include "analyzer/timing/timing_scale.h"
#include "analyzer/timing/timing_view_state.h"
#include "analyzer/views/sample_bounds.h"
#include "analyzer/views/sample_marker.h"
#include "analyzer/views/view_help.h"
#include "board/board_config.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

constexpr int kDone = 1, kGraphicsLost = -1;

int valid_count() { return bounded_last_valid() - bounded_first_valid() + 1; }

// The cursor keeps its pixel column where it can; the window stays inside the valid range,
// and the lower bound wins so the whole range, once it fits, starts at first_valid.
void zoom_to(int level) {
    const int c = timing.cursor_index, s = timing.window_start;
    const bool in_window = c >= s && c <= cursor_limit();
    const int column = in_window ? scale_x(timing.scale, c, s) - kPlotLeft : scale_cursor_offset(kDefaultScale) * 2;
    timing.scale = level;
    const TimingScale scale = timing_scale(level);
    int start = c - column / scale.pixels * scale.samples;
    start = std::min(start, state.last_valid - scale_span(level));
    start = std::max(start, static_cast<int>(state.first_valid));
    timing.window_start = bounded_start(start);
    if (c < timing.window_start || c > cursor_limit()) {
        timing.cursor_index = static_cast<std::int16_t>(
            std::min(timing.window_start + scale_cursor_offset(level), kLastIndex));
    }
    show_window();
}

int zoom_in() {
    if (timing.scale > kFinestScale) zoom_to(timing.scale - 1);
    return kDone;
}

int zoom_out() {
    if (timing.scale < coarsest_useful_scale(valid_count())) zoom_to(timing.scale + 1);
    return kDone;
}

// M on the marker removes it; anywhere else the marker moves to the cursor.
int toggle_marker() {
    if (sample_marker.set) {
        const bool on_cursor = sample_marker.index == timing.cursor_index;
        toggle_marker_line(timing.scale, timing.window_start);
        clear_marker();
        erase_marker_readout();
        if (on_cursor) return kDone;
    }
    set_marker(timing.cursor_index);
    toggle_marker_line(timing.scale, timing.window_start);
    draw_marker_readout(timing.cursor_index);
    return kDone;
}

void choose_channel(int channel) {
    if (channel == timing.channel) return;
    toggle_label_highlight(timing.channel);
    timing.channel = channel;
    toggle_label_highlight(timing.channel);
}

int last_channel() { return std::clamp(static_cast<int>(board_config.channel_count), 1, 16) - 1; }
int channel_up() {
    choose_channel(std::max(timing.channel - 1, 0));
    return kDone;
}
int channel_down() {
    choose_channel(timing.channel < 0 ? 0 : std::min(timing.channel + 1, last_channel()));
    return kDone;
}

// Inside the window only the cursor moves; a change outside it brings the window along.
void go_to(int index) {
    if (index >= timing.window_start && index <= cursor_limit()) {
        step_cursor_to(index);
        return;
    }
    centre_on(index);
    show_window();
}

int to_change(int (*find)(int from, int channel)) {
    if (timing.channel < 0) choose_channel(0);
    const int r = find(timing.cursor_index, timing.channel);
    if (r >= 0) go_to(r);
    return kDone;
}
int previous_edge() { return to_change(previous_change); }
int next_edge() { return to_change(next_change); }

std::int16_t not_found(std::int16_t from) {
    clear_screen();
    tell_not_found();
    return from;
}

// One sample past the cursor, so repeated presses step through every match.
int find_next_or_previous(SearchDirection direction) {
    const int c = timing.cursor_index;
    if (!last_search.known) return through_text_screen(search_samples, c) ? kDone : kGraphicsLost;
    const int r = find_again(direction == SearchDirection::forward ? c + 1 : c - 1, direction);
    if (r < 0) return through_text_screen(not_found, c) ? kDone : kGraphicsLost;
    centre_on(r);
    show_window();
    return kDone;
}
int find_next() { return find_next_or_previous(SearchDirection::forward); }
int find_previous() { return find_next_or_previous(SearchDirection::reverse); }

int help() {
    show_timing_help();
    show_window();
    return kDone;
}

// Letters without case and other characters as they are; the arrows and F1 by the scan code
// alone, as the view's other keys.
struct AddedKey {
    std::uint8_t character; // 0: compare scan
    std::uint8_t scan;
    int (*act)();
};
constexpr std::array<AddedKey, 10> kAddedKeys = {{
    {'+', 0, zoom_in},      {'-', 0, zoom_out},     {'M', 0, toggle_marker},
    {'[', 0, previous_edge}, {']', 0, next_edge},   {'N', 0, find_next},
    {'B', 0, find_previous}, {0, key::scan(key::Up), channel_up},
    {0, key::scan(key::Down), channel_down},        {0, key::scan(key::F1), help},
}};

bool matches(const AddedKey& k, KeyCode code) {
    if (k.character == 0) return key::scan(code) == k.scan;
    const bool letter = k.character >= 'A' && k.character <= 'Z';
    return (letter ? key::upper(code) : key::character(code)) == k.character;
}

} // namespace

int act_on_added_key(std::uint16_t code) {
    for (const AddedKey& k : kAddedKeys) {
        if (matches(k, code)) return k.act();
    }
    return 0;
}

} // namespace jex::analyzer
