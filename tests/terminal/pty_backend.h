#pragma once
// A TerminalBackend on the slave side of a pty, with libvterm reading the master side, so a test
// can feed the bytes a terminal sends and look at what the backend drew.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vterm.h>

#include "platform/graphics/presenters.h"
#include "platform/screen/terminal/terminal_backend.h"

namespace jex::testing {

class PtyBackend {
public:
    explicit PtyBackend(const char* term, int rows = 25, int columns = 80, graphics::TerminalCaps caps = {});
    ~PtyBackend();
    PtyBackend(const PtyBackend&) = delete;
    PtyBackend& operator=(const PtyBackend&) = delete;

    terminal::TerminalBackend& backend() { return *backend_; }

    // Writes bytes as the terminal would send them.
    void send(std::string_view bytes);
    // Until at least `bytes` of what was sent can be read by the backend (the kernel hands pty
    // input on asynchronously); false after a 2 s deadline.
    bool wait_for_input(std::size_t bytes);
    // Keys decoded from everything sent, up to and including the first `sentinel` key; stops at
    // a 2 s deadline so a stuck decoder fails instead of hanging.
    std::vector<std::uint16_t> keys_until(std::uint16_t sentinel);
    // Reads what the backend wrote so far into libvterm (and the byte count / raw copy).
    void drain();
    void resize(int rows, int columns);

    std::string row(int r) const;            // non-ASCII cells as '#'
    std::uint32_t cell(int r, int c) const;  // the code point shown, 0 for an empty cell
    bool cursor_visible() const { return cursor_visible_; }
    int cursor_row() const;
    int cursor_column() const;
    std::size_t bytes_written() const { return bytes_; }
    const std::string& raw() const { return raw_; }
    void clear_raw() { raw_.clear(); }

private:
    int master_ = -1;
    int slave_ = -1;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    std::unique_ptr<terminal::TerminalBackend> backend_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool cursor_visible_ = true;
    std::size_t bytes_ = 0;
    std::string raw_;
};

} // namespace jex::testing
