/*
 * Lets the user edit a 16-bit pattern with don't-care bits, asks for a direction and hands both to
 * find_sample. While editing, the cursor is tracked twice, as a screen position and as a single
 * bit, and each step moves the two together. The search blocks on the keyboard until it is
 * answered, and gives back the starting index when nothing matches, so its result needs no
 * separate failure check.
 */
#include "analyzer/data_search.h"

#include "analyzer/search_scan.h"
#include "board/board_config.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

constexpr int kFieldColumn = 30;
constexpr int kRulerRow = 4;
constexpr int kFieldRow = 5;
constexpr int kLastPosition = 18;

// These are the spaces in "FEDC BA98 7654 3210"; the cursor never rests on them.
constexpr bool is_gap(int position) { return position == 4 || position == 9 || position == 14; }

// bit and position must name the same digit: 0x8000 goes with 0, 0x0080 with 10 and 0x0001 with
// 18.
struct PatternEdit {
    std::uint16_t pattern;
    std::uint16_t mask;
    std::uint16_t bit;
    int position;
};

// A digit typed at the edit position; a don't-care bit is also 1 in the pattern.
bool apply_digit(PatternEdit& edit, std::uint8_t character) {
    const auto set = [](std::uint16_t word, std::uint16_t bit) { return static_cast<std::uint16_t>(word | bit); };
    const auto clear = [](std::uint16_t word, std::uint16_t bit) { return static_cast<std::uint16_t>(word & ~bit); };
    if (character == '0') {
        edit.pattern = clear(edit.pattern, edit.bit);
        edit.mask = clear(edit.mask, edit.bit);
        put_char('0');
    } else if (character == '1') {
        edit.pattern = set(edit.pattern, edit.bit);
        edit.mask = clear(edit.mask, edit.bit);
        put_char('1');
    } else if ((character & 0xDF) == 'X') {
        // Clearing bit 5 folds lower case onto upper: 'x' is 0x78 and becomes 0x58.
        edit.pattern = set(edit.pattern, edit.bit);
        edit.mask = set(edit.mask, edit.bit);
        put_char('X');
    } else {
        return false;
    }
    return true;
}

void step_left(PatternEdit& edit) {
    if (edit.position == 0) return;
    edit.bit = static_cast<std::uint16_t>(edit.bit << 1);
    // From position 10 the step lands on the gap at 9 and goes on to 8, while the bit moves once,
    // from 0x0080 to 0x0100.
    if (is_gap(--edit.position)) --edit.position;
}

// At bit 0 the position stays, so typing there keeps overwriting bit 0.
void step_right(PatternEdit& edit) {
    if (edit.position >= kLastPosition) return;
    edit.bit = static_cast<std::uint16_t>(edit.bit >> 1);
    if (is_gap(++edit.position)) ++edit.position;
}

// Runs until Enter; Esc and every other key are ignored, there is no way to cancel.
PatternEdit edit_pattern() {
    // Starts with every bit don't-care, so Enter straight away searches for any value.
    PatternEdit edit{0xFFFF, 0xFFFF, 0x8000, 0};
    // With eight channels editing starts at bit 7; the upper byte stays don't-care unless the user
    // moves left into it.
    if (board_config.channel_count == 8) {
        edit.bit = 0x0080;
        edit.position = 10;
    }
    char text[20];
    clear_screen();
    print_formatted("\n\t\t\tJEX LOGIC ANALYZER DATA SEARCH\n");
    move_cursor(kFieldColumn, kRulerRow);
    print_formatted("FEDC BA98 7654 3210");
    move_cursor(kFieldColumn, kFieldRow);
    print_formatted("%s", format_pattern16(edit.pattern, edit.mask, text));
    for (;;) {
        // Placed anew on each pass, because echoing a digit moves the screen cursor and a step may
        // skip a gap.
        move_cursor(kFieldColumn + edit.position, kFieldRow);
        const KeyCode k = read_key();
        const std::uint8_t character = key::character(k);
        if (character == 0x0D) return edit;
        const bool typed = apply_digit(edit, character);
        if (!typed && key::scan(k) == key::scan(key::Left)) step_left(edit);
        if (typed || key::scan(k) == key::scan(key::Right)) step_right(edit);
    }
}

// One keystroke as a character; an extended key (0, then its scan code) counts as 0, so its
// scan code can neither pass for a letter here nor linger for the next read_char.
int read_keystroke_char() {
    const int c = read_char();
    if (c == 0) read_char();
    return c;
}

SearchDirection ask_direction() {
    move_cursor(20, 8);
    print_formatted("Search Forward or Reverse (F/R)?");
    for (;;) {
        // The mask accepts either case; an extended key arrives as 0, matches neither letter and
        // is ignored.
        const int c = read_keystroke_char() & 0xDF;
        if (c == 'F') return SearchDirection::forward;
        if (c == 'R') return SearchDirection::reverse;
    }
}

} // namespace

std::int16_t search_samples(std::int16_t start) {
    const PatternEdit edit = edit_pattern();
    const SearchDirection direction = ask_direction();
    const int found = find_sample(start, direction, edit.pattern, edit.mask);
    if (found < 0) {
        print_formatted("\nNOT FOUND - press any key\n");
        read_keystroke_char();
        return start;
    }
    return static_cast<std::int16_t>(found);
}

// buffer needs 20 bytes: 16 digits, three gaps and the terminator. The mask outranks the pattern,
// so pattern 0xFF05 with mask 0xFF00 gives "XXXX XXXX 0000 0101".
char* format_pattern16(std::uint16_t pattern, std::uint16_t mask, char* buffer) {
    std::uint16_t bit = 0x8000;
    for (int position = 0; position < 19; ++position) {
        if (is_gap(position)) {
            buffer[position] = ' ';
            continue;
        }
        buffer[position] = (mask & bit) ? 'X' : (pattern & bit) ? '1' : '0';
        bit = static_cast<std::uint16_t>(bit >> 1);
    }
    buffer[19] = '\0';
    return buffer;
}

} // namespace jex::analyzer
