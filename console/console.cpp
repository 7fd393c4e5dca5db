#include "console/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "console/console_backend.h"

namespace jex {
namespace {
// Scan code of an extended key whose 0 read_char has already returned.
int pending_scan = -1;

screen::TextScreen& text() { return screen::console_backend().screen(); }
} // namespace

void clear_screen() { text().clear(); }

void move_cursor(int column, int row) { text().move_cursor(column, row); }

// Every text the programs print is far shorter than the buffer (a screen holds 2000 cells);
// anything longer is cut rather than allocated for.
void print_formatted(const char* format, ...) {
    static char buffer[4096];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) return;
    text().write({buffer, std::min(static_cast<std::size_t>(length), sizeof buffer - 1)});
}

// The BIOS read bypasses read_char's held-back scan code, which stays for the next read_char.
KeyCode read_key() { return screen::console_backend().read_key(); }

bool key_waiting() { return pending_scan >= 0 || screen::console_backend().key_waiting(); }

bool typeahead() { return screen::console_backend().typeahead(); }

int read_char() {
    if (pending_scan >= 0) {
        int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }
    KeyCode k = screen::console_backend().read_key();
    if (key::character(k) == 0) {
        pending_scan = key::scan(k);
        return 0;
    }
    return key::character(k);
}

// Keys that follow a UTF-8 lead byte to make up its character: 1 to 3, or 0 for any other byte.
int continuation_count(std::uint8_t c) {
    if (c >= 0xC2 && c <= 0xDF) return 1;
    if (c >= 0xE0 && c <= 0xEF) return 2;
    if (c >= 0xF0 && c <= 0xF4) return 3;
    return 0;
}

// A scan code held back by read_char belongs to a keystroke already taken: it is dropped. A
// character typed as several bytes is one keystroke too: the bytes that arrived with it go.
int read_keystroke_char() {
    pending_scan = -1;
    auto& backend = screen::console_backend();
    const std::uint8_t c = key::character(backend.read_key());
    for (int more = continuation_count(c); more > 0 && backend.key_waiting(); --more) backend.read_key();
    return c;
}

void wait_for_any_key() { read_keystroke_char(); }

void put_char(char c) { text().put_char(c); }

void flush_console() { screen::console_backend().flush(); }

} // namespace jex
