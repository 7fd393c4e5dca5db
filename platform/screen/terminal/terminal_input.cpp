/*
 * Bytes from the terminal gather in buffer_ between begin_ and end_, and next() takes one key off
 * the front per call. It serves put-back keys first, then a pending resize, then the buffer, which
 * fill() tops up through poll once it is empty. match_sequence() may call fill() again for the
 * rest of an escape sequence. The resize flag, wake pipe and reader count are shared by all
 * instances.
 */
#include "platform/screen/terminal/terminal_input.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace jex::terminal {
namespace {

// SIGWINCH sets the flag (seen before every key) and wakes a wait through the pipe.
int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t size_changed = 0;
int readers = 0;
struct sigaction previous_winch {};

// Runs between any two instructions, so errno is put back for the code it interrupted. The pipe is
// non-blocking: when full, the write fails at once and the flag still tells of the resize.
void on_winch(int) {
    const int saved = errno;
    size_changed = 1;
    const char byte = 1;
    ssize_t written = ::write(wake_pipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

void drain_wake_pipe() {
    char bytes[64];
    while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

constexpr std::size_t kLongestSequence = 31;

} // namespace

TerminalInput::TerminalInput(int fd) : fd_(fd) {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    // Only the first reader installs the handler; a second would save on_winch itself as the
    // previous disposition.
    if (readers++ > 0) return;
    struct sigaction action {};
    action.sa_handler = on_winch;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, &previous_winch);
}

TerminalInput::~TerminalInput() {
    if (--readers == 0) sigaction(SIGWINCH, &previous_winch, nullptr);
}

bool TerminalInput::fill(int timeout_ms) {
    if (begin_ > 0 && (begin_ == end_ || end_ == sizeof buffer_)) {
        std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // A read with no room left would return 0 and be taken for the end of input.
    if (end_ == sizeof buffer_) return true;
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    int ready = poll(fds, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
    // SA_RESTART does not cover poll, so a signal ends the wait early; this looks once more
    // without waiting.
    if (ready < 0 && errno == EINTR) ready = poll(fds, wake_pipe[0] >= 0 ? 2 : 1, 0);
    if (ready <= 0) return size_changed != 0;
    if (fds[1].revents & POLLIN) drain_wake_pipe();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::read(fd_, buffer_ + end_, sizeof buffer_ - end_);
        if (n > 0) end_ += static_cast<std::size_t>(n);
        else if (n == 0 || (errno != EINTR && errno != EAGAIN)) ended_ = true;
    }
    return end_ > begin_ || size_changed != 0;
}

// Extends the bytes from the front one at a time while curses' table says a key starts with
// them, waiting a little for each that has not arrived yet.
int TerminalInput::match_sequence() {
    char sequence[kLongestSequence + 1];
    for (std::size_t length = 0; length < kLongestSequence;) {
        // fill() is also true for a resize alone, hence the second test for a new byte.
        if (begin_ + length == end_ && (!fill(escape_delay_ms) || begin_ + length == end_)) return 0;
        sequence[length] = static_cast<char>(buffer_[begin_ + length]);
        sequence[++length] = '\0';
        // Positive is a key, -1 the start of a longer one, 0 neither. With ESC O P defined as F1,
        // the calls give -1, -1, KEY_F(1).
        const int code = key_defined(sequence);
        if (code > 0) {
            begin_ += length;
            return code;
        }
        if (code == 0) return 0;
    }
    return 0;
}

int TerminalInput::next(int timeout_ms) {
    if (pushed_count_ > 0) return pushed_[--pushed_count_];
    if (size_changed) {
        size_changed = 0;
        return KEY_RESIZE;
    }
    if (begin_ == end_ && !fill(timeout_ms)) return ERR;
    // A resize during the wait goes first; bytes read with it stay buffered.
    if (size_changed) {
        size_changed = 0;
        return KEY_RESIZE;
    }
    if (begin_ == end_) return ERR;
    const unsigned char first = buffer_[begin_];
    if (first == 27 || first < 0x20 || first == 0x7F) {
        if (const int code = match_sequence()) return code;
    }
    ++begin_;
    return first;
}

void TerminalInput::unread(int code) {
    if (pushed_count_ < static_cast<int>(sizeof pushed_ / sizeof pushed_[0])) pushed_[pushed_count_++] = code;
}

void TerminalInput::push_front(std::string_view bytes) {
    const std::size_t room = sizeof buffer_ - (end_ - begin_);
    // When space is short the newest bytes are kept.
    if (bytes.size() > room) bytes = bytes.substr(bytes.size() - room);
    std::memmove(buffer_ + bytes.size(), buffer_ + begin_, end_ - begin_);
    std::memcpy(buffer_, bytes.data(), bytes.size());
    end_ = end_ - begin_ + bytes.size();
    begin_ = 0;
}

// A pending resize survives, as size_changed is left alone.
void TerminalInput::discard() {
    begin_ = end_ = 0;
    pushed_count_ = 0;
    tcflush(fd_, TCIFLUSH);
}

} // namespace jex::terminal
