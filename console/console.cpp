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

void put_char(char c) { text().put_char(c); }

void flush_console() { screen::console_backend().flush(); }

} // namespace jex
