#pragma once
// The keys a terminal sends, read in large chunks (curses reads one byte per system call, which a
// pasted megabyte turns into two million of them) and decoded against curses' own table of the
// terminal's key sequences (terminfo's and those defined at start-up), so each key comes out as
// the number curses would give for it. A change of the window's size comes out as KEY_RESIZE.
#include <cstddef>
#include <string_view>

namespace jex::terminal {

class TerminalInput {
public:
    // fd: the terminal, as curses was set up on it (keypad mode on, so its key table is built).
    explicit TerminalInput(int fd);
    ~TerminalInput(); // puts back the SIGWINCH disposition found
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    // The next key: a byte, or curses' KEY_* for a known sequence; KEY_RESIZE after SIGWINCH;
    // ERR when nothing came within timeout_ms (0: only what has arrived, -1: no limit) or the
    // terminal is gone. The bytes of a sequence may take up to escape_delay_ms each to arrive.
    int next(int timeout_ms);
    // Puts a key (a byte or a KEY_* number) back: next() gives it again, the last put back first.
    void unread(int code);
    // Bytes read elsewhere (while the start-up queries waited) go in front of what is unread.
    void push_front(std::string_view bytes);
    // Drops what was typed so far, the tty's own queue included.
    void discard();
    // True once reading found the end of the input (the terminal hung up).
    bool ended() const { return ended_; }

    static constexpr int escape_delay_ms = 25;

private:
    bool fill(int timeout_ms); // waits for more bytes (or a resize); false when none came
    int match_sequence();      // the key a known sequence at the front makes, or 0

    int fd_;
    unsigned char buffer_[8192];
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    int pushed_[8] = {};
    int pushed_count_ = 0;
    bool ended_ = false;
};

} // namespace jex::terminal
