// Arbitrary terminal input: every getch() value through the pure mapping, and the bytes through
// ncurses and the backend on a pty. Each input ends with plain keys, which must come out: the
// decoder may drop input but must never stick on it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <curses.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "console/key_codes.h"
#include "platform/screen/terminal/key_map.h"
#include "platform/screen/terminal/terminal_backend.h"

namespace {

struct Pty {
    int master = -1;
    int slave = -1;
    jex::terminal::TerminalBackend* backend = nullptr;

    Pty() {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        openpty(&master, &slave, nullptr, nullptr, &ws);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        std::FILE* in = fdopen(dup(slave), "r");
        std::FILE* out = fdopen(dup(slave), "w");
        backend = new jex::terminal::TerminalBackend(in, out, "xterm-256color", {});
    }
    void drain_output() const {
        char buffer[4096];
        while (::read(master, buffer, sizeof buffer) > 0) {
        }
    }
};

Pty& pty() {
    static Pty p;
    return p;
}

void check_mapping(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        int code = data[i] | (data[i + 1] << 8); // covers bytes and every KEY_* value
        jex::KeyCode k = jex::terminal::map_key(code);
        // A BIOS word has a scan code, except a byte of a character beyond ASCII, which comes
        // as the code alone.
        const bool beyond_ascii = code >= 0x80 && code <= 0xFF && k == code;
        if (k != 0 && jex::key::scan(k) == 0 && !beyond_ascii) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_mapping(data, size);
    if (size > 256) return 0;
    Pty& p = pty();
    // The tail: enough plain keys that an unfinished sequence in the data cannot swallow them all.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    bytes += std::string(40, '\r') + "z";
    if (::write(p.master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        p.drain_output();
        if (p.backend->key_waiting()) {
            jex::KeyCode k = p.backend->read_key();
            if (k == 0) std::abort();
            if (k == jex::key::from_char('z')) break;
        } else if (std::chrono::steady_clock::now() > deadline) {
            std::fputs("decoder stuck: the closing key never came\n", stderr);
            std::abort();
        }
    }
    return 0;
}
