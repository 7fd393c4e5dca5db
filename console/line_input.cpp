#include "console/line_input.h"

#include <string_view>

#include "console/console.h"
#include "console/console_backend.h"

namespace jex::line_input {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::size_t skip_space(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && is_space(line[i])) ++i;
    return i;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One echoed line from the keyboard: printable characters, Backspace to edit, Esc to start over,
// Enter to end. Other keys are ignored. The line lives in a static buffer until the next call.
// Given escaped, Esc on an empty line ends the input with escaped set and an empty line.
std::string_view edit_line(bool* escaped = nullptr) {
    static char line[kMaxLine];
    std::size_t length = 0;
    auto& backend = screen::console_backend();
    auto& text = backend.screen();
    for (;;) {
        const std::uint8_t c = key::character(backend.read_key());
        if (c == '\r' || c == '\n') {
            text.write("\n");
            return {line, length};
        }
        if (c == '\b' || c == 0x7F) {
            if (length > 0) {
                --length;
                text.write("\b \b");
            }
        } else if (c == 0x1B) {
            if (escaped && length == 0) {
                *escaped = true;
                return {};
            }
            for (; length > 0; --length) text.write("\b \b");
        } else if (c >= 0x20 && c < 0x7F && length < kMaxLine) {
            line[length++] = static_cast<char>(c);
            text.put_char(static_cast<char>(c));
        }
    }
}

} // namespace

Field convert_word(std::string_view line, char* destination, std::size_t size) {
    std::size_t i = skip_space(line);
    if (i == line.size()) return Field::blank;
    std::size_t n = 0;
    while (i < line.size() && !is_space(line[i])) {
        if (n + 1 < size) destination[n++] = line[i];
        ++i;
    }
    destination[n] = '\0';
    return Field::converted;
}

Field convert_hex(std::string_view line, std::uint16_t& destination) {
    std::size_t i = skip_space(line);
    if (i == line.size()) return Field::blank;
    bool negative = false;
    if (line[i] == '+' || line[i] == '-') {
        negative = line[i] == '-';
        ++i;
    }
    if (i + 1 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X') &&
        i + 2 < line.size() && hex_digit(line[i + 2]) >= 0)
        i += 2;
    if (i >= line.size() || hex_digit(line[i]) < 0) return Field::rejected;
    std::uint32_t value = 0;
    for (; i < line.size() && hex_digit(line[i]) >= 0; ++i)
        value = (value << 4) | static_cast<std::uint32_t>(hex_digit(line[i]));
    if (negative) value = 0u - value;
    destination = static_cast<std::uint16_t>(value);
    return Field::converted;
}

} // namespace jex::line_input

namespace jex {

void read_input_word(char* destination, std::size_t size) {
    while (line_input::convert_word(line_input::edit_line(), destination, size) == line_input::Field::blank) {
    }
}

bool read_input_word_or_escape(char* destination, std::size_t size) {
    for (;;) {
        bool escaped = false;
        const std::string_view line = line_input::edit_line(&escaped);
        if (escaped) return false;
        if (line_input::convert_word(line, destination, size) != line_input::Field::blank) return true;
    }
}

void read_input_hex(std::uint16_t& destination) {
    while (line_input::convert_hex(line_input::edit_line(), destination) == line_input::Field::blank) {
    }
}

} // namespace jex
