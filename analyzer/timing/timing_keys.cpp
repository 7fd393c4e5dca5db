// The timing view's added keys: zoom (+ -), marker (M G), channel and edges (Up Down [ ] C),
// find again (N B F R), decoding (D < >), the trigger (T 5) and the key help (F1). None of
// them is a key the view used before.
#include <algorithm>
#include <array>

#include "analyzer/analyzer_state.h"
#include "analyzer/search/data_search.h"
#include "analyzer/search/find_again.h"
#include "analyzer/timing/timing_edges.h"
#include "analyzer/timing/timing_marker.h"
#include "analyzer/timing/timing_rows.h"
#include "analyzer/timing/timing_scale.h"
#include "analyzer/timing/timing_view_state.h"
#include "analyzer/views/decoded_rows.h"
#include "analyzer/views/sample_bounds.h"
#include "analyzer/views/sample_marker.h"
#include "analyzer/views/view_help.h"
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
    const int column = in_window ? scale_x(timing.scale, c, s) - plot_left() : scale_cursor_offset(kDefaultScale) * 2;
    timing.scale = level;
    const TimingScale scale = timing_scale(level);
    int start = c - column / scale.pixels * scale.samples;
    start = std::min(start, state.last_valid - scale_span(level));
    start = std::max(start, static_cast<int>(state.first_valid));
    timing.window_start = bounded_start(start);
    place_cursor();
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
    draw_channel_line(); // an edge count runs from the marker
    return kDone;
}

int go_to_marker() {
    if (sample_marker.set) go_to(sample_marker.index);
    return kDone;
}

void choose_channel(int channel) {
    if (channel == timing.channel) return;
    toggle_label_highlight(timing.channel);
    timing.channel = channel;
    toggle_label_highlight(timing.channel);
    draw_channel_line();
}

// Up and Down go over the rows that hold channels. Until one is chosen the edge keys work on
// the first, so Down goes on from there.
int step_channel(int step) {
    int rows[kMaxRows], count = 0, at = 0;
    for (int r = 0; r < timing_rows.count; ++r) {
        const int n = timing_rows.rows[static_cast<std::size_t>(r)].channel;
        if (n < 0) continue;
        if (n == timing.channel) at = count;
        rows[count++] = n;
    }
    if (count == 0) return kDone;
    const int next = timing.channel < 0 && step < 0 ? 0 : std::clamp(at + step, 0, count - 1);
    choose_channel(rows[next]);
    return kDone;
}
int channel_up() { return step_channel(-1); }
int channel_down() { return step_channel(1); }

int first_channel() {
    for (int r = 0; r < timing_rows.count; ++r)
        if (timing_rows.rows[static_cast<std::size_t>(r)].channel >= 0) return timing_rows.rows[static_cast<std::size_t>(r)].channel;
    return 0;
}

int to_change(int (*find)(int from, int channel)) {
    if (timing.channel < 0) choose_channel(first_channel());
    const int r = find(timing.cursor_index, timing.channel);
    if (r >= 0) go_to(r);
    return kDone;
}
int previous_edge() { return to_change(previous_change); }
int next_edge() { return to_change(next_change); }

int toggle_counting() {
    timing.counting = !timing.counting;
    if (timing.channel < 0) choose_channel(first_channel());
    else draw_channel_line();
    return kDone;
}

std::int16_t not_found(std::int16_t from) {
    clear_screen();
    tell_not_found();
    return from;
}

// One sample past the cursor, so repeated presses step on. Before any search the search opens.
int find_next_or_previous(int (*find)(int start, SearchDirection direction), SearchDirection direction) {
    const int c = timing.cursor_index;
    if (!last_search.known) return through_text_screen(search_samples, c) ? kDone : kGraphicsLost;
    const int r = find(direction == SearchDirection::forward ? c + 1 : c - 1, direction);
    if (r < 0) return through_text_screen(not_found, c) ? kDone : kGraphicsLost;
    centre_on(r);
    show_window();
    return kDone;
}
int next_event() { return find_next_or_previous(find_event, SearchDirection::forward); }
int previous_event() { return find_next_or_previous(find_event, SearchDirection::reverse); }
int next_match() { return find_next_or_previous(find_again, SearchDirection::forward); }
int previous_match() { return find_next_or_previous(find_again, SearchDirection::reverse); }

int to_annotation(bool forward) {
    const int r = next_box_start(timing.cursor_index, forward);
    if (r >= 0) go_to(r);
    return kDone;
}
int next_annotation() { return to_annotation(true); }
int previous_annotation() { return to_annotation(false); }

void decode_on_text_screen() {
    clear_screen();
    print_formatted("\n\t\t\tJEX LOGIC ANALYZER - PROTOCOL DECODING\n\n");
    print_formatted("\tA decoder stack as sigrok-cli takes it, channels D0..D15, for example\n\n");
    print_formatted("\t  uart:rx=D4:baudrate=115200:format=ascii\n");
    print_formatted("\t  spi:clk=D5:mosi=D6:cs=D7 -A spi=mosi-data\n");
    print_formatted("\t  i2c:scl=D8:sda=D9\n\n");
    print_formatted("\tEnter decodes, an empty line removes the decoder rows, Esc goes back.\n");
    prompt_decode();
}
int decode() { return through_text_screen(decode_on_text_screen) ? kDone : kGraphicsLost; }

int trigger() {
    go_to_trigger();
    return kDone;
}

int help() {
    hold_timing_work();
    show_timing_help(timing_work_help());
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
constexpr std::array<AddedKey, 21> kAddedKeys = {{
    {'+', 0, zoom_in},          {'-', 0, zoom_out},          {'M', 0, toggle_marker},
    {'G', 0, go_to_marker},     {'[', 0, previous_edge},     {']', 0, next_edge},
    {'C', 0, toggle_counting},  {'N', 0, next_event},        {'B', 0, previous_event},
    {'F', 0, next_match},       {'R', 0, previous_match},    {'>', 0, next_annotation},
    {'.', 0, next_annotation},  {'<', 0, previous_annotation}, {',', 0, previous_annotation},
    {'D', 0, decode},           {'T', 0, trigger},           {'5', 0, trigger},
    {0, key::scan(key::Up), channel_up}, {0, key::scan(key::Down), channel_down},
    {0, key::scan(key::F1), help},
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
