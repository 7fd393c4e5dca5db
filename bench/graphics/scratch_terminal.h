#pragma once
// The terminal backend writing into an appending scratch file, emptied after each step; input
// never comes. What a key costs the machine, from the view's drawing to the bytes written.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "platform/graphics/presenters.h"
#include "platform/screen/terminal/terminal_backend.h"

namespace jex::bench {

class ScratchTerminal {
public:
    explicit ScratchTerminal(const graphics::TerminalCaps& caps) {
        setenv("LINES", "25", 1);
        setenv("COLUMNS", "80", 1);
        char path[] = "/tmp/jex_scratch_terminal_XXXXXX";
        fd_ = mkstemp(path);
        unlink(path);
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_APPEND);
        out_ = fdopen(dup(fd_), "a");
        in_ = std::fopen("/dev/null", "r");
        backend = std::make_unique<terminal::TerminalBackend>(in_, out_, "xterm-256color", caps);
        backend->set_caps(caps);
    }
    ~ScratchTerminal() {
        backend.reset();
        std::fclose(out_);
        std::fclose(in_);
        ::close(fd_);
    }
    ScratchTerminal(const ScratchTerminal&) = delete;
    ScratchTerminal& operator=(const ScratchTerminal&) = delete;
    // Bytes written since the last call.
    long take() {
        const long n = lseek(fd_, 0, SEEK_END);
        (void)!ftruncate(fd_, 0);
        return n;
    }
    std::unique_ptr<terminal::TerminalBackend> backend;

private:
    int fd_ = -1;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
};

// presenter 0 kitty, 1 sixel, 2 braille; the cell size in pixels (0: unknown).
inline graphics::TerminalCaps caps_for(int presenter, int cell_width, int cell_height) {
    graphics::TerminalCaps caps;
    caps.kitty = presenter == 0;
    caps.sixel = presenter == 1;
    caps.cell_width = cell_width;
    caps.cell_height = cell_height;
    return caps;
}

} // namespace jex::bench
