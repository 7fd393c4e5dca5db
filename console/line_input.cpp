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

// A byte that continues a UTF-8 character: it takes no cell of its own.
bool continues_character(std::uint8_t c) { return (c & 0xC0) == 0x80; }

// The line being typed, in a static buffer until the next line starts.
struct LineBuffer {
    char bytes[kMaxLine];
    std::size_t length;
    bool overflowed; // more was typed than the buffer holds
};

// The text screen holds ASCII: a byte beyond it is echoed as the four cells of "\xNN", so the
// user sees exactly what the name will hold.
constexpr int kEscapedCells = 4;

// Removes the last character (all of its bytes) and the cells of its echo.
void erase_character(LineBuffer& line, screen::TextScreen& text) {
    if (line.length == 0) return;
    const std::size_t end = line.length;
    while (line.length > 1 && continues_character(static_cast<std::uint8_t>(line.bytes[line.length - 1]))) --line.length;
    --line.length;
    const bool escaped = static_cast<std::uint8_t>(line.bytes[line.length]) >= 0x80;
    const std::size_t cells = escaped ? (end - line.length) * kEscapedCells : 1;
    for (std::size_t i = 0; i < cells; ++i) text.write("\b \b");
}

// Printable ASCII is echoed as typed, every other byte as "\xNN"; the bytes are kept as typed.
void add_byte(LineBuffer& line, screen::TextScreen& text, std::uint8_t c) {
    if (line.length == kMaxLine) {
        line.overflowed = true;
        return;
    }
    line.bytes[line.length++] = static_cast<char>(c);
    if (c < 0x80) {
        text.put_char(static_cast<char>(c));
        return;
    }
    constexpr char kHex[] = "0123456789abcdef";
    const char escaped[kEscapedCells + 1] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF], '\0'};
    text.write(escaped);
}

struct EditedLine {
    std::string_view text;
    bool cancelled;  // Esc on an empty line, where the caller allows it
    bool overflowed;
};

// One echoed line from the keyboard: printable characters, Backspace to edit, Esc to start over
// (or, on an empty line and when esc_cancels, to give up), Enter to end. Other keys are ignored.
EditedLine edit_line(bool esc_cancels) {
    static LineBuffer line;
    line.length = 0;
    line.overflowed = false;
    auto& backend = screen::console_backend();
    auto& text = backend.screen();
    for (;;) {
        const std::uint8_t c = key::character(backend.read_key());
        if (c == '\r' || c == '\n') {
            text.write("\n");
            return {{line.bytes, line.length}, false, line.overflowed};
        }
        if (c == 0x1B && line.length == 0 && !line.overflowed && esc_cancels) return {{}, true, false};
        if (c == '\b' || c == 0x7F) {
            erase_character(line, text);
        } else if (c == 0x1B) {
            while (line.length > 0) erase_character(line, text);
            line.overflowed = false;
        } else if (c >= 0x20 && c != 0x7F) {
            add_byte(line, text, c);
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

Field convert_name(std::string_view line, char* destination, std::size_t size) {
    std::size_t i = skip_space(line);
    if (i == line.size()) return Field::blank;
    std::size_t end = i;
    while (end < line.size() && !is_space(line[end])) ++end;
    if (end - i + 1 > size) return Field::too_long;
    return convert_word(line, destination, size);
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
    while (line_input::convert_word(line_input::edit_line(false).text, destination, size) == line_input::Field::blank) {
    }
}

void read_input_hex(std::uint16_t& destination) {
    while (line_input::convert_hex(line_input::edit_line(false).text, destination) == line_input::Field::blank) {
    }
}

NameInput read_input_name(char* destination, std::size_t size) {
    for (;;) {
        const line_input::EditedLine line = line_input::edit_line(true);
        if (line.cancelled) return NameInput::cancelled;
        if (line.overflowed) return NameInput::too_long;
        switch (line_input::convert_name(line.text, destination, size)) {
        case line_input::Field::blank: continue;
        case line_input::Field::too_long: return NameInput::too_long;
        default: return NameInput::entered;
        }
    }
}

} // namespace jex
