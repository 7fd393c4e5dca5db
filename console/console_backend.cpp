/*
 * Holds the one backend pointer that console operations go through, and gives default texts for
 * graphics error codes.
 */
#include "console/console_backend.h"

#include <cstdio>
#include <cstdlib>

namespace jex::screen {
namespace {
ConsoleBackend* current = nullptr;
} // namespace

const char* ConsoleBackend::graphics_error_text(int code) const {
    switch (code) {
    case 0: return "no error";
    case -2: return "graphics display not available";
    case -3: return "terminal too small for graphics (80x25 needed)";
    default: return "graphics failure";
    }
}

void install_console(ConsoleBackend* backend) { current = backend; }

ConsoleBackend& console_backend() {
    // The result is a reference and cannot be null, so a call before install_console() ends the
    // program here.
    if (!current) {
        std::fputs("jexlogic: no console installed\n", stderr);
        std::abort();
    }
    return *current;
}

} // namespace jex::screen
