#include "analyzer/listing/state_listing.h"

#include <algorithm>
#include <array>

#include "analyzer/analyzer_state.h"
#include "analyzer/listing/decode_column.h"
#include "analyzer/listing/listing_marks.h"
#include "analyzer/search/data_search.h"
#include "analyzer/search/find_again.h"
#include "analyzer/setup/pattern_field.h"
#include "analyzer/views/sample_bounds.h"
#include "analyzer/views/sample_time.h"
#include "analyzer/views/view_help.h"
#include "board/registers.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

constexpr int kPageRows = 24;
constexpr int kPageStep = 20;
constexpr int kMiddleRow = 12; // the 13th row: clock 0 on the start page, the search's start
constexpr int kStartTop = kTriggerIndex - kMiddleRow;

// The view's rules work on the valid range brought inside the buffer, so a range from a capture
// file can neither send the page far outside the buffer nor overflow a 16-bit top.
int first() { return bounded_first_valid(); }
int last() { return bounded_last_valid(); }

int start_top() { return std::max(kStartTop, first()); }
int raise_to_first(int top) { return std::max(top, first()); }
int lower_to_end(int top) { return std::min(top, last() - kPageRows); }

int top_home(int) { return first(); }
int top_page_up(int top) { return raise_to_first(top - kPageStep); }
int top_centre(int) { return start_top(); }
int top_end(int) { return last() - kPageRows; }
int top_page_down(int top) { return lower_to_end(top + kPageStep); }

struct PageKey {
    std::uint8_t scan;
    int (*new_top)(int top);
};

constexpr std::array<PageKey, 5> kPageKeys = {{
    {key::scan(key::Home), top_home},
    {key::scan(key::PgUp), top_page_up},
    {key::scan(key::Center), top_centre},
    {key::scan(key::End), top_end},
    {key::scan(key::PgDn), top_page_down},
}};

// The upper clamp is applied last, so it wins when the two conflict.
int top_for_found(int found) { return lower_to_end(raise_to_first(found - kMiddleRow)); }

// Where N and B go on from: the row the last find put on the page (marked when it matched),
// or the 13th row, where a search starts, before any find and after a page key.
struct ListingFind {
    int row; // -1: no find in this visit yet
    bool marked;
};

// The row found is marked; a search that finds nothing gives back its start, which is then no
// match of the pattern, and marks nothing.
int top_after_search(int top, ListingFind& find) {
    find.row = search_samples(static_cast<std::int16_t>(top + kMiddleRow));
    const std::uint16_t sample = state.samples[static_cast<std::size_t>(clamp_index(find.row))];
    find.marked = sample_matches(sample, last_search.pattern, last_search.mask);
    return top_for_found(find.row);
}

int top_after_find_again(int top, ListingFind& find, SearchDirection direction) {
    find.marked = true;
    if (!last_search.known) return top_after_search(top, find);
    const int from = find.row >= 0 ? find.row : top + kMiddleRow;
    const int found = find_again(direction == SearchDirection::forward ? from + 1 : from - 1, direction);
    if (found < 0) {
        clear_screen();
        tell_not_found();
        return top;
    }
    find.row = found;
    return top_for_found(found);
}

void draw_listing(int top, const ListingFind& find) {
    draw_state_page(static_cast<std::int16_t>(top));
    mark_listing_rows(top, find.marked ? find.row : -1);
}

// N, B and F1; false for every other key.
bool act_on_listing_key(KeyCode k, int& top, ListingFind& find) {
    if (key::upper(k) == 'N' || key::upper(k) == 'B') {
        top = top_after_find_again(top, find, key::upper(k) == 'N' ? SearchDirection::forward : SearchDirection::reverse);
    } else if (key::scan(k) == key::scan(key::F1)) {
        show_listing_help();
    } else {
        return false;
    }
    draw_listing(top, find);
    return true;
}

// The protocol column, once the user asked for one: two blanks right of the binary digits, then
// the annotation cut to the columns left before the last one.
void print_annotation(int index, bool external_clock) {
    const char* text = decode_column_text(index);
    if (!text) return;
    const int used = external_clock ? 33 : 47;
    print_formatted("  %.*s", 79 - used - 2, text);
}

void print_row(int index, bool external_clock) {
    char bits[20];
    const int clock = index - kTriggerIndex;
    const std::uint16_t sample = state.samples[static_cast<std::size_t>(index)];
    format_binary16(sample, bits);
    if (external_clock) {
        print_formatted("\n%+5d  %04x   %s", clock, static_cast<unsigned>(sample), bits);
    } else {
        char time[kSampleTimeSize];
        print_formatted("\n%+5d%s     %04x   %s", clock, format_sample_time(index, time), static_cast<unsigned>(sample), bits);
    }
    print_annotation(index, external_clock);
}

} // namespace

// A row whose index lies outside the buffer stays blank, so every index keeps its screen row.
void draw_state_page(std::int16_t top) {
    const bool external_clock = !views_show_times();
    clear_screen();
    print_formatted("%s", external_clock ? "CLOCK     DATA" : "CLOCK      TIME      DATA");
    for (int index = top; index < top + kPageRows; ++index) {
        if (index < 0 || index > kLastIndex) {
            print_formatted("\n");
            continue;
        }
        print_row(index, external_clock);
    }
}

void show_state_listing() {
    int top = start_top();
    ListingFind find{-1, false};
    draw_listing(top, find);
    for (;;) {
        const KeyCode k = read_key();
        if (key::character(k) == 0x1B) return;
        if (key::upper(k) == 'S') {
            top = top_after_search(top, find);
            draw_listing(top, find);
        }
        if (key::upper(k) == 'D') {
            prompt_decode();
            draw_listing(top, find);
        }
        if (act_on_listing_key(k, top, find)) continue;
        for (const PageKey& page_key : kPageKeys) {
            if (page_key.scan != key::scan(k)) continue;
            top = page_key.new_top(top);
            find.row = -1;
            draw_listing(top, find);
        }
    }
}

// The digits of the value itself: a field with no don't-care bits.
char* format_binary16(std::uint16_t value, char* buffer) { return format_pattern_field(value, 0, 16, buffer); }

} // namespace jex::analyzer
