// The line conversions behind read_input: any line, any destination size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/line_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks a capacity from 1 to 40: 39 gives 40, and 40 wraps round to 1. With
    // four guard bytes on each side, the largest case fills the 48-byte buffer exactly.
    std::size_t capacity = data[0] % 40 + 1;
    std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);

    // Guard bytes around the destination catch any write past the size it was given.
    char buffer[48];
    std::memset(buffer, 0x5A, sizeof buffer);
    char* word = buffer + 4;
    auto field = jex::line_input::convert_word(line, word, capacity);
    for (std::size_t i = 0; i < 4; ++i)
        if (buffer[i] != 0x5A || word[capacity + i] != 0x5A) std::abort();
    // A converted word must have its terminating zero inside the capacity, or a later string read
    // would run on into the guard.
    if (field == jex::line_input::Field::converted && std::memchr(word, 0, capacity) == nullptr) std::abort();

    // Filled afresh, so that what convert_word left behind cannot upset the untouched check below.
    std::memset(buffer, 0x5A, sizeof buffer);
    field = jex::line_input::convert_name(line, word, capacity);
    for (std::size_t i = 0; i < 4; ++i)
        if (buffer[i] != 0x5A || word[capacity + i] != 0x5A) std::abort();
    if (field == jex::line_input::Field::converted && std::memchr(word, 0, capacity) == nullptr) std::abort();
    if (field == jex::line_input::Field::too_long && word[0] != 0x5A) std::abort(); // refused: untouched

    // A marker value: a line that does not convert must leave it alone, while the line "BEEF" may
    // well produce it.
    std::uint16_t value = 0xBEEF;
    field = jex::line_input::convert_hex(line, value);
    if (field != jex::line_input::Field::converted && value != 0xBEEF) std::abort();
    return 0;
}
