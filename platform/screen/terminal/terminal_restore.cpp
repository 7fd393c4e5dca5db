/*
 * Keeps a prepared reset sequence, the terminal's descriptor and its saved modes in static
 * storage, so a signal handler can put the terminal back without allocating or asking curses.
 * Arming fills that state before it installs the handlers, and both handlers go through
 * restore_terminal_now, which acts once per arming. terminfo_reset_sequence builds a sequence
 * beforehand, while curses has a terminal set up.
 */
#include "platform/screen/terminal/terminal_restore.h"

#include <csignal>
#include <cstring>

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace jex::terminal {
namespace {

char reset[256];
int reset_length = 0;
int tty_fd = -1;
termios modes{};
volatile sig_atomic_t armed = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void on_ending_signal(int sig) {
    restore_terminal_now();
    // _exit skips atexit handlers and stdio flushing, which must not run inside a signal handler;
    // SIGINT (2) gives status 130.
    _exit(128 + sig);
}

// A crash keeps its own meaning (core dump, status): restore, then die of the same signal.
void on_crash_signal(int sig) {
    restore_terminal_now();
    // Without the default action back in place, raise would lead into this handler again. The
    // signal is blocked while its handler runs, so it takes effect on return.
    signal(sig, SIG_DFL);
    raise(sig);
}

void install(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Holds back the ending signals while a handler runs, so a second Ctrl-C cannot cut the
    // restore short.
    for (int s : kEndingSignals) sigaddset(&action.sa_mask, s);
    sigaction(sig, &action, nullptr);
}

void append(char* buffer, int size, int& length, const char* text) {
    // tigetstr gives null for an absent capability and -1 for a name that is no string capability;
    // both add nothing.
    if (!text || text == reinterpret_cast<const char*>(-1)) return;
    int n = static_cast<int>(std::strlen(text));
    // A text that does not fit with its closing NUL is dropped whole, since half an escape
    // sequence would garble the terminal.
    if (length + n >= size) return;
    std::memcpy(buffer + length, text, static_cast<std::size_t>(n));
    length += n;
    buffer[length] = 0;
}

} // namespace

void arm_terminal_restore(int fd, const termios& saved_modes, const char* reset_sequence) {
    reset_length = 0;
    append(reset, sizeof reset, reset_length, reset_sequence);
    tty_fd = fd;
    modes = saved_modes;
    armed = 1;
    for (int s : kEndingSignals) install(s, on_ending_signal);
    for (int s : kCrashSignals) install(s, on_crash_signal);
}

void restore_terminal_now() {
    if (!armed) return;
    // Cleared before the work, so a signal arriving during the restore does not start it a second
    // time.
    armed = 0;
    ssize_t written = write(tty_fd, reset, static_cast<std::size_t>(reset_length));
    (void)written;
    tcsetattr(tty_fd, TCSANOW, &modes);
}

void disarm_terminal_restore() { armed = 0; }

void terminfo_reset_sequence(char* buffer, int size) {
    int length = 0;
    buffer[0] = 0;
    append(buffer, size, length, tigetstr(const_cast<char*>("sgr0")));
    append(buffer, size, length, tigetstr(const_cast<char*>("cnorm")));
    append(buffer, size, length, tigetstr(const_cast<char*>("rmkx")));
    append(buffer, size, length, tigetstr(const_cast<char*>("rmcup")));
    // Some terminals restore the cursor of the last ESC 7 with the normal screen: shown again.
    append(buffer, size, length, tigetstr(const_cast<char*>("cnorm")));
}

} // namespace jex::terminal
