#pragma once
// The terminal backend on the slave side of a pty, as the benchmarks measure it. A thread reads
// the master side as a terminal would (its CPU is not the program's: the benchmarks time the
// calling thread), counting the bytes; every write() call of the process on the slave is
// counted as well. Use the bytes and writes between two marks:
//
//   jex::bench::PtyTerminal pty(caps);
//   const auto before = pty.mark();  ...  const auto after = pty.mark();
//   after.bytes - before.bytes, after.writes - before.writes
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/graphics/presenters.h"
#include "platform/screen/terminal/terminal_backend.h"

namespace jex::bench {

// write() calls on fd since the start, by this process (every library included).
std::size_t write_calls(int fd);

// presenter 0 kitty, 1 sixel, 2 braille; the cell size in pixels (0: unknown).
inline graphics::TerminalCaps caps_for(int presenter, int cell_width, int cell_height) {
    graphics::TerminalCaps caps;
    caps.kitty = presenter == 0;
    caps.sixel = presenter == 1;
    caps.cell_width = cell_width;
    caps.cell_height = cell_height;
    return caps;
}

class PtyTerminal {
public:
    explicit PtyTerminal(const graphics::TerminalCaps& caps = {}, int rows = 25, int columns = 80);
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    terminal::TerminalBackend& backend() { return *backend_; }
    // The descriptor the backend writes to.
    int program_fd() const { return fileno(out_); }
    // Bytes as the terminal would send them (keys).
    void send(std::string_view bytes);
    // Waits until the reader has taken everything written so far.
    struct Mark {
        std::size_t bytes;
        std::size_t writes;
    };
    Mark mark();
    // The bytes the reader keeps from now on (off: it only counts them).
    void keep(bool on);
    std::string kept();

private:
    void read_master();

    int master_ = -1;
    int slave_ = -1;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    std::unique_ptr<terminal::TerminalBackend> backend_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> received_{0};
    std::atomic<std::size_t> markers_seen_{0};
    std::atomic<bool> keep_{false};
    std::string kept_; // guarded by the marker hand-over: read only after mark()
};

} // namespace jex::bench
