#include "analyzer/listing/state_listing.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "analyzer/analyzer_state.h"
#include "analyzer/listing/listing_keys.h"
#include "analyzer/listing/listing_page.h"
#include "analyzer/setup/pattern_field.h"
#include "analyzer/views/channel_names.h"
#include "analyzer/views/decoded_rows.h"
#include "analyzer/views/sample_bounds.h"
#include "analyzer/views/sample_time.h"
#include "board/registers.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

int top_home(int) { return listing_first(); }
int top_page_up(int top) { return raise_to_first(top - kPageStep); }
int top_centre(int) { return start_top(); }
int top_end(int) { return listing_last() - kPageRows; }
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

// Named channels are listed in the header over the binary digits, "4=RX 5=SCLK ...", as far
// as they fit before the last column.
void print_channel_names(int header_length, bool external_clock) {
    constexpr int kLastColumn = 79;
    const int from = std::max(external_clock ? 14 : 28, header_length + 3);
    char legend[kLastColumn + 1] = "";
    int length = 0;
    for (int n = 0; n < 16; ++n) {
        if (!channel_named(n)) continue;
        char name[kChannelNameChars + 1];
        char entry[24];
        const int size = std::snprintf(entry, sizeof entry, "%s%d=%s", length ? " " : "", n, channel_label(n, name));
        if (from + length + size > kLastColumn) break;
        std::memcpy(legend + length, entry, static_cast<std::size_t>(size) + 1);
        length += size;
    }
    if (length > 0) print_formatted("%*s%s", from - header_length, "", legend);
}

} // namespace

// A row whose index lies outside the buffer stays blank, so every index keeps its screen row.
void draw_state_page(std::int16_t top) {
    const bool external_clock = !views_show_times();
    clear_screen();
    const char* header = external_clock ? "CLOCK     DATA" : "CLOCK      TIME      DATA";
    print_formatted("%s", header);
    print_channel_names(static_cast<int>(std::strlen(header)), external_clock);
    for (int index = top; index < top + kPageRows; ++index) {
        if (index < 0 || index > kLastIndex) {
            print_formatted("\n");
            continue;
        }
        print_row(index, external_clock);
    }
}

void show_state_listing() {
    read_channel_names();
    int top = start_top();
    ListingFind find{-1, false};
    draw_listing(top, find);
    for (;;) {
        const KeyCode k = read_key();
        if (key::character(k) == 0x1B) return;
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
