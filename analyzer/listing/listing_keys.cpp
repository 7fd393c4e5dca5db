#include "analyzer/listing/listing_keys.h"

#include <array>

#include "analyzer/listing/listing_marks.h"
#include "analyzer/listing/state_listing.h"
#include "analyzer/search/data_search.h"
#include "analyzer/search/find_again.h"
#include "analyzer/views/decoded_rows.h"
#include "analyzer/views/sample_marker.h"
#include "analyzer/views/view_help.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

// The row found is marked; a search that finds nothing gives back its start, which is then no
// match of the pattern, and marks nothing.
int search(int top, ListingFind& find) {
    find.row = search_samples(static_cast<std::int16_t>(top + kMiddleRow));
    const std::uint16_t sample = state.samples[static_cast<std::size_t>(clamp_index(find.row))];
    find.marked = sample_matches(sample, last_search.pattern, last_search.mask);
    return top_for_found(find.row);
}

// The found row goes to the middle of the page and is marked.
int found_at(int top, ListingFind& find, int found) {
    if (found < 0) return top;
    find.row = found;
    find.marked = true;
    return top_for_found(found);
}

// One row on from the last find, so repeated presses step on; before any search it opens.
int find_again_with(int top, ListingFind& find, int (*finder)(int, SearchDirection), SearchDirection direction) {
    if (!last_search.known) return search(top, find);
    const int from = find_origin(top, find);
    const int found = finder(direction == SearchDirection::forward ? from + 1 : from - 1, direction);
    if (found < 0) {
        clear_screen();
        tell_not_found();
        return top;
    }
    return found_at(top, find, found);
}

int next_event(int top, ListingFind& f) { return find_again_with(top, f, find_event, SearchDirection::forward); }
int previous_event(int top, ListingFind& f) { return find_again_with(top, f, find_event, SearchDirection::reverse); }
int next_match(int top, ListingFind& f) { return find_again_with(top, f, find_again, SearchDirection::forward); }
int previous_match(int top, ListingFind& f) { return find_again_with(top, f, find_again, SearchDirection::reverse); }

int next_annotation(int top, ListingFind& f) { return found_at(top, f, next_column_annotation(find_origin(top, f), true)); }
int previous_annotation(int top, ListingFind& f) {
    return found_at(top, f, next_column_annotation(find_origin(top, f), false));
}

// As the keypad's centre: clock 0 back in the 13th row.
int trigger(int, ListingFind& f) {
    f.row = -1;
    return start_top();
}

// The marker's row (marked M) in the middle; the finding keys go on from it.
int marker(int top, ListingFind& f) {
    if (!sample_marker.set) return top;
    f.row = sample_marker.index;
    f.marked = false;
    return top_for_found(f.row);
}

int decode(int top, ListingFind&) {
    prompt_decode();
    return top;
}

int help(int top, ListingFind&) {
    show_listing_help();
    return top;
}

// Letters without case, other characters as they are, F1 by its scan code.
struct ListingKey {
    std::uint8_t character; // 0: compare the scan code
    std::uint8_t scan;
    int (*new_top)(int top, ListingFind& find);
};
constexpr std::array<ListingKey, 14> kListingKeys = {{
    {'S', 0, search},          {'N', 0, next_event},        {'B', 0, previous_event},
    {'F', 0, next_match},      {'R', 0, previous_match},    {'>', 0, next_annotation},
    {'.', 0, next_annotation}, {'<', 0, previous_annotation}, {',', 0, previous_annotation},
    {'T', 0, trigger},         {'5', 0, trigger},           {'G', 0, marker},
    {'D', 0, decode},          {0, key::scan(key::F1), help},
}};

bool matches(const ListingKey& k, KeyCode code) {
    if (k.character == 0) return k.scan != 0 && key::scan(code) == k.scan;
    const bool letter = k.character >= 'A' && k.character <= 'Z';
    return (letter ? key::upper(code) : key::character(code)) == k.character;
}

} // namespace

void draw_listing(int top, const ListingFind& find) {
    draw_state_page(static_cast<std::int16_t>(top));
    mark_listing_rows(top, find.marked ? find.row : -1);
}

bool act_on_listing_key(KeyCode k, int& top, ListingFind& find) {
    for (const ListingKey& listing_key : kListingKeys) {
        if (!matches(listing_key, k)) continue;
        top = listing_key.new_top(top, find);
        draw_listing(top, find);
        return true;
    }
    return false;
}

} // namespace jex::analyzer
