#pragma once
// A pattern with don't-care bits shown and edited as digits in groups of four: the trigger
// (8 digits) and the search pattern (16 digits). A don't-care bit is also 1 in the pattern.
#include <cstdint>

namespace jex::analyzer {

struct PatternField {
    std::uint16_t pattern;
    std::uint16_t mask;   // 1 = don't care
    int digits;           // 8 or 16, the highest bit first
    int column;           // screen position of the first digit
    int row;
    int position;         // character under the cursor; never one of the blanks between groups
    std::uint16_t bit;    // the bit at that position
};

// The field with the cursor on its first digit, the highest bit.
PatternField pattern_field(std::uint16_t pattern, std::uint16_t mask, int digits, int column, int row);

// "X" where mask has the bit, else "1" or "0" from pattern; digits + digits / 4 - 1 characters
// and a terminator.
char* format_pattern_field(std::uint16_t pattern, std::uint16_t mask, int digits, char* buffer);

// Moves the cursor to the field's position and works keys until Enter: "0", "1", "X"/"x" set the
// bit and step right, Left/Right (by scan code) step; everything else, Esc included, is ignored.
void edit_pattern_field(PatternField& field);

// Steps the position one digit along the field, over the blanks; false at either end.
bool step_field_left(PatternField& field);
bool step_field_right(PatternField& field);

} // namespace jex::analyzer
