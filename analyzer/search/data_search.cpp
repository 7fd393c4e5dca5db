/*
 * Runs one search as a dialogue: the pattern is typed, then the direction, and the buffer is
 * scanned from the given start. The pattern is remembered before the scan, so find-again can use
 * it even when this scan finds nothing. A failed search returns start, so the return value alone
 * does not tell it from a match at start.
 */
#include "analyzer/search/data_search.h"

#include "analyzer/search/find_again.h"
#include "analyzer/search/search_scan.h"
#include "analyzer/setup/pattern_field.h"
#include "board/board_config.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

constexpr int kFieldColumn = 30;
constexpr int kRulerRow = 4;
constexpr int kFieldRow = 5;

// Runs until Enter; Esc and every other key are ignored, there is no way to cancel.
PatternField edit_pattern() {
    // A set mask bit means don't care, so the field opens with all 16 digits left open.
    PatternField field = pattern_field(0xFFFF, 0xFFFF, 16, kFieldColumn, kFieldRow);
    if (board_config.channel_count == 8) {
        // Only the low byte carries signals: start on bit 7, the first digit of the third group.
        while (field.bit != 0x0080) step_field_right(field);
    }
    char text[20];
    clear_screen();
    print_formatted("\n\t\t\tJEX LOGIC ANALYZER DATA SEARCH\n");
    move_cursor(kFieldColumn, kRulerRow);
    print_formatted("FEDC BA98 7654 3210");
    move_cursor(kFieldColumn, kFieldRow);
    print_formatted("%s", format_pattern16(field.pattern, field.mask, text));
    edit_pattern_field(field);
    return field;
}

SearchDirection ask_direction() {
    move_cursor(20, 8);
    print_formatted("Search Forward or Reverse (F/R)?");
    for (;;) {
        // Clearing bit 5 folds lower case onto upper: 'f' is 0x66 and becomes 0x46, 'F'. Other
        // keys are read and dropped.
        const int c = read_keystroke_char() & 0xDF;
        if (c == 'F') return SearchDirection::forward;
        if (c == 'R') return SearchDirection::reverse;
    }
}

} // namespace

std::int16_t search_samples(std::int16_t start) {
    const PatternField edit = edit_pattern();
    const SearchDirection direction = ask_direction();
    remember_search(edit.pattern, edit.mask);
    const int found = find_sample(start, direction, edit.pattern, edit.mask);
    if (found < 0) {
        tell_not_found();
        return start;
    }
    return static_cast<std::int16_t>(found);
}

void tell_not_found() {
    print_formatted("\nNOT FOUND - press any key\n");
    wait_for_any_key();
}

char* format_pattern16(std::uint16_t pattern, std::uint16_t mask, char* buffer) {
    return format_pattern_field(pattern, mask, 16, buffer);
}

} // namespace jex::analyzer
