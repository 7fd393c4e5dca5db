/*
 * Turns a masked bit pattern into digits in groups of four and edits it in place on the console.
 * The key loop places the cursor, lets apply_digit change the current bit, then steps. Position
 * and bit move together: position counts the blanks between groups, bit does not, so both must be
 * changed by the step functions.
 */
#include "analyzer/setup/pattern_field.h"

#include "console/console.h"

namespace jex::analyzer {
namespace {

constexpr bool is_gap(int position) { return position % 5 == 4; }
// Index of the last digit, blanks counted: 8 digits give 8 + 2 - 2 = 8, 16 digits give 16 + 4 - 2
// = 18.
constexpr int last_position(int digits) { return digits + digits / 4 - 2; }

// A digit typed at the cursor; the mask bit says "don't care", and such a bit is 1 in pattern.
bool apply_digit(PatternField& field, std::uint8_t character) {
    const std::uint16_t set = field.bit;
    const auto clear = static_cast<std::uint16_t>(~field.bit);
    if (character == '0') {
        field.pattern &= clear;
        field.mask &= clear;
    } else if (character == '1') {
        field.pattern |= set;
        field.mask &= clear;
    } else if ((character & 0xDF) == 'X') {
        // Both words get the bit because the search compares sample | mask with the pattern.
        field.pattern |= set;
        field.mask |= set;
        character = 'X';
    } else {
        return false;
    }
    put_char(static_cast<char>(character));
    return true;
}

} // namespace

PatternField pattern_field(std::uint16_t pattern, std::uint16_t mask, int digits, int column, int row) {
    // The bit starts at the highest digit: 0x80 for 8 digits, 0x8000 for 16.
    return {pattern, mask, digits, column, row, 0, static_cast<std::uint16_t>(1u << (digits - 1))};
}

char* format_pattern_field(std::uint16_t pattern, std::uint16_t mask, int digits, char* buffer) {
    unsigned bit = 1u << (digits - 1);
    const int length = last_position(digits) + 1;
    for (int position = 0; position < length; ++position) {
        if (is_gap(position)) {
            buffer[position] = ' ';
            continue;
        }
        buffer[position] = (mask & bit) ? 'X' : (pattern & bit) ? '1' : '0';
        bit >>= 1;
    }
    buffer[length] = '\0';
    return buffer;
}

bool step_field_left(PatternField& field) {
    if (field.position == 0) return false;
    field.bit = static_cast<std::uint16_t>(field.bit << 1);
    // A blank is one character wide, so one extra step always lands on a digit.
    if (is_gap(--field.position)) --field.position;
    return true;
}

// On the last digit the cursor stays, and typing there keeps overwriting bit 0.
bool step_field_right(PatternField& field) {
    // Stopping here also keeps bit from being shifted out to 0, after which typing would change
    // nothing.
    if (field.position >= last_position(field.digits)) return false;
    field.bit = static_cast<std::uint16_t>(field.bit >> 1);
    if (is_gap(++field.position)) ++field.position;
    return true;
}

void edit_pattern_field(PatternField& field) {
    for (;;) {
        move_cursor(field.column + field.position, field.row);
        const KeyCode k = read_key();
        if (key::character(k) == 0x0D) return;
        const bool typed = apply_digit(field, key::character(k));
        if (!typed && key::scan(k) == key::scan(key::Left)) step_field_left(field);
        // A typed digit moves on by the same step as the Right key, so both stop at the last
        // digit.
        if (typed || key::scan(k) == key::scan(key::Right)) step_field_right(field);
    }
}

} // namespace jex::analyzer
