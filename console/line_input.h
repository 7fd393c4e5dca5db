#pragma once
// The conversions behind read_input, apart from the keyboard so they can be tested and fuzzed.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jex::line_input {

enum class Field : std::uint8_t {
    blank,     // only white space: the conversion reads the next line
    converted, // the destination was written
    rejected,  // the line does not start with the field: the destination keeps its value
    too_long,  // the word does not fit: the destination keeps its value
};

// One word (up to white space), cut to size - 1 characters and terminated. size must be >= 1.
Field convert_word(std::string_view line, char* destination, std::size_t size);
// One word that must fit whole (size - 1 bytes and the terminator), or too_long.
Field convert_name(std::string_view line, char* destination, std::size_t size);
// A hexadecimal number with optional sign and 0x prefix; wraps to 16 bits like a 16-bit store.
Field convert_hex(std::string_view line, std::uint16_t& destination);

// Longest line the editor accepts, in bytes; further characters are ignored until Enter.
constexpr std::size_t kMaxLine = 127;

} // namespace jex::line_input
