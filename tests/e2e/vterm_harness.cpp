/*
 * Runs a program on a pseudo-terminal and plays its terminal with libvterm. Output read from the
 * master side goes through feed into libvterm, whose answers gather in replies_ and are written
 * back to the program; keystrokes take the same way out. There is no background thread, so the
 * screen changes and answers leave only while a wait, pump or paste call is reading. The exit
 * status and the line modes are recorded once, when the process is reaped, so the checks on
 * restored modes belong after wait_exit.
 */
#include "tests/e2e/vterm_harness.h"

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <cstring>
#include <regex>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace jex::e2e {
namespace {

// write_to_program finds the answer by this exact text, so it has to equal what libvterm sends
// byte for byte.
constexpr std::string_view kVtermDa1 = "\033[?1;2c";

using Clock = std::chrono::steady_clock;

// Folds both kinds of ending into one number as shells do: exit code 2 stays 2, and death by
// SIGKILL becomes 128 + 9 = 137.
int status_of(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// Each branch puts the high bits in the lead byte and six bits in each following one. U+20AC takes
// the third branch and becomes E2 82 AC.
void append_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Runs in the forked child and must never return into the test code. _exit also skips the exit
// handlers and buffered output inherited from the parent.
[[noreturn]] void exec_child(const LaunchOptions& options) {
    if (chdir(options.directory.c_str()) != 0) _exit(126);
    setenv("TERM", options.term.c_str(), 1);
    // Many terminal programs prefer these variables to the real window size, which would defeat
    // the size given to forkpty and later resizes. They go before options.env is applied, so a
    // test can still set them.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const auto& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(options.program.c_str(), argv.data());
    _exit(127);
}

} // namespace

TerminalSession::TerminalSession(const LaunchOptions& options) : options_(options) {
    vt_ = vterm_new(options.rows, options.columns);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, on_output, this);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm keeps the pointer to this struct, so it is a member and not a local.
    callbacks_.settermprop = on_termprop;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options.rows);
    ws.ws_col = static_cast<unsigned short>(options.columns);
    // Passing the size here means the program sees the right window from its very first query.
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) exec_child(options);
    // With master_ at -1 the reading and writing methods do nothing.
    if (pid_ < 0) master_ = -1;
}

// The blocking reap leaves no zombie behind. It reads the terminal modes through master_, so the
// descriptor is closed after it.
TerminalSession::~TerminalSession() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) ::close(master_);
    if (vt_) vterm_free(vt_);
}

// Only collects: libvterm calls this from inside its own functions, and the bytes are sent once
// those have returned.
void TerminalSession::on_output(const char* s, std::size_t len, void* user) {
    static_cast<TerminalSession*>(user)->replies_.append(s, len);
}

int TerminalSession::on_termprop(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<TerminalSession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = val->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->alternate_screen_ = val->boolean != 0;
    return 1;
}

// libvterm's answers (and key encodings) are collected by on_output and sent here, with the
// DA1 answer swapped for the configured one.
void TerminalSession::flush_replies() {
    if (replies_.empty()) return;
    std::string bytes;
    // Leaves replies_ empty before writing, so nothing is sent twice.
    bytes.swap(replies_);
    write_to_program(bytes);
}

void TerminalSession::write_to_program(std::string_view bytes) {
    std::string swapped(bytes);
    // Each search starts again from the beginning, so the configured reply must not itself contain
    // kVtermDa1, or the replacing would never end.
    if (!options_.da1_reply.empty()) {
        std::size_t at;
        while ((at = swapped.find(kVtermDa1)) != std::string::npos) swapped.replace(at, kVtermDa1.size(), options_.da1_reply);
    }
    std::string_view rest = swapped;
    while (!rest.empty() && master_ >= 0 && !pty_closed_) {
        ssize_t n = ::write(master_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) { // during a paste: the program is taking the input
            // Waits up to a second for room; after that the rest of the bytes is dropped.
            pollfd p{master_, POLLOUT, 0};
            if (poll(&p, 1, 1000) <= 0) break;
            continue;
        }
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Every entry got the same delay when it was queued, so the front is always the earliest and the
// loop can stop at the first one not yet due.
void TerminalSession::release_due_replies() {
    const auto now = Clock::now();
    while (!delayed_replies_.empty() && delayed_replies_.front().first <= now) {
        const std::string bytes = std::move(delayed_replies_.front().second);
        delayed_replies_.erase(delayed_replies_.begin());
        write_to_program(bytes);
    }
}

// What libvterm answers to the program's output goes back at once, or as late as configured.
void TerminalSession::feed(const char* data, std::size_t size) {
    if (options_.capture_raw) raw_.append(data, size);
    vterm_input_write(vt_, data, size);
    // Only answers to output are held back. Keystrokes are flushed at once by their own methods
    // and may overtake them, as on a slow connection.
    if (options_.reply_delay.count() > 0 && !replies_.empty()) {
        delayed_replies_.emplace_back(Clock::now() + options_.reply_delay, std::move(replies_));
        // A moved-from string has no guaranteed content; clearing it makes the flush below send
        // nothing.
        replies_.clear();
    }
    flush_replies();
}

// False means the terminal is closed. A timeout or an interruption returns true, so callers keep
// their own deadlines.
bool TerminalSession::read_once(int timeout_ms) {
    if (master_ < 0 || pty_closed_) return false;
    release_due_replies();
    if (!delayed_replies_.empty()) {
        const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(delayed_replies_.front().first - Clock::now());
        // Wakes in time for the next delayed reply. The cast drops fractions, so 7.4 ms left
        // becomes 7 and the added 1 makes it 8; without it poll would wake too early.
        timeout_ms = std::clamp(static_cast<int>(due.count()) + 1, 0, timeout_ms);
    }
    pollfd p{master_, POLLIN, 0};
    int ready = poll(&p, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return true;
    char buffer[8192];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
        feed(buffer, static_cast<std::size_t>(n));
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    pty_closed_ = true; // EIO: the program and its children closed the terminal
    return false;
}

// Acts only until the status is known, so a reaped process is never waited for again.
void TerminalSession::reap(bool block) {
    if (pid_ <= 0 || status_) return;
    int raw = 0;
    pid_t r = waitpid(pid_, &raw, block ? 0 : WNOHANG);
    if (r != pid_) return;
    status_ = status_of(raw);
    // The modes belong to the terminal, not the process, so the master side still shows how the
    // program left them.
    termios modes{};
    if (master_ >= 0 && tcgetattr(master_, &modes) == 0)
        line_mode_after_exit_ = (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO) && (modes.c_iflag & IXON);
}

// libvterm encodes the key according to the modes the program has switched on in the output read
// so far, and hands the bytes to on_output.
void TerminalSession::key(VTermKey k, VTermModifier mod) {
    vterm_keyboard_key(vt_, k, mod);
    flush_replies();
}

void TerminalSession::function_key(int n, VTermModifier mod) { key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), mod); }

void TerminalSession::character(std::uint32_t c, VTermModifier mod) {
    vterm_keyboard_unichar(vt_, c, mod);
    flush_replies();
}

// Works byte by byte and is meant for ASCII: a byte from 0x80 up is sent as the character with
// that number, not as part of a UTF-8 sequence.
void TerminalSession::type(std::string_view text) {
    for (char c : text) {
        if (c == '\n' || c == '\r') key(VTERM_KEY_ENTER);
        else character(static_cast<unsigned char>(c));
    }
}

// Skips libvterm's key encoding but not the DA1 swap in write_to_program.
void TerminalSession::send_raw(std::string_view bytes) {
    replies_.append(bytes);
    flush_replies();
}

void TerminalSession::paste(std::string_view bytes) {
    if (master_ < 0) return;
    const int flags = fcntl(master_, F_GETFL);
    // A blocking write of a long text could hang: the program may be stuck on its own unread
    // output and so take no more input. Non-blocking writes let the loop read in between.
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    while (!bytes.empty() && !pty_closed_) {
        pollfd p{master_, POLLIN | POLLOUT, 0};
        if (poll(&p, 1, 100) < 0 && errno != EINTR) break;
        if (p.revents & POLLIN) read_once(0);
        if (!(p.revents & POLLOUT)) continue;
        const ssize_t n = ::write(master_, bytes.data(), std::min<std::size_t>(bytes.size(), 4096));
        if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    fcntl(master_, F_SETFL, flags);
}

std::string TerminalSession::row(int r) const {
    std::string out;
    int rows = 0, columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    for (int c = 0; c < columns; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        if (cell.chars[0] == static_cast<std::uint32_t>(-1)) continue; // right half of a wide char
        if (cell.chars[0] == 0) {
            out += ' ';
            continue;
        }
        // A cell can hold a base character followed by combining ones.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) append_utf8(out, cell.chars[i]);
    }
    // On a blank row the search returns npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

// Every row ends in a newline, so text that wraps onto a second row is not found by a search for
// it in one piece.
std::string TerminalSession::text() const {
    int rows = 0, columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    std::string out;
    for (int r = 0; r < rows; ++r) out += row(r) + '\n';
    return out;
}

int TerminalSession::cursor_row() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
}

int TerminalSession::cursor_column() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
}

// The condition is tested before the deadline, so output from the last read still counts. Slices
// of at most 20 ms bound each wait for output.
bool TerminalSession::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        if (!read_once(static_cast<int>(left < 20 ? left : 20))) {
            // The pty is closed: nothing will change any more.
            reap(false);
            return condition();
        }
    }
}

bool TerminalSession::wait_for_text(std::string_view wanted, std::chrono::milliseconds timeout) {
    return wait_until([&] { return text().find(wanted) != std::string::npos; }, timeout);
}

bool TerminalSession::wait_for_regex(const std::string& pattern, std::chrono::milliseconds timeout) {
    std::regex re(pattern);
    return wait_until([&] { return std::regex_search(text(), re); }, timeout);
}

// Since row() drops trailing blanks, an expected text that ends in one can never match.
bool TerminalSession::wait_for_row(int r, std::string_view exact, std::chrono::milliseconds timeout) {
    return wait_until([&] { return row(r) == exact; }, timeout);
}

// Unlike a plain sleep this keeps reading, so the program is not blocked on output and its queries
// are still answered. It returns early if the terminal closes.
void TerminalSession::pump_for(std::chrono::milliseconds duration) {
    auto deadline = Clock::now() + duration;
    while (Clock::now() < deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (!read_once(static_cast<int>(left > 0 ? left : 0))) return;
    }
}

// Reads while it waits, because a program blocked on a full terminal could never end. The result
// is empty if the time runs out first.
std::optional<int> TerminalSession::wait_exit(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!status_ && Clock::now() < deadline) {
        reap(false);
        if (status_) break;
        if (!read_once(20)) {
            reap(false);
            // On a closed terminal read_once returns immediately; the short pause keeps the loop
            // from spinning.
            if (!status_) poll(nullptr, 0, 5); // closed terminal, process not gone yet
        }
    }
    // Drain what the program wrote before it ended (its terminal reset in particular).
    while (status_ && read_once(50) && !pty_closed_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) break;
    }
    return status_;
}

// Screen and cursor state come from the output libvterm has parsed, the line mode from reap. All
// of them must hold.
bool TerminalSession::modes_restored() const {
    return exited() && !alternate_screen_ && cursor_visible_ && line_mode_after_exit_;
}

std::string TerminalSession::describe_modes() const {
    std::string out = exited() ? "exited" : "running";
    out += alternate_screen_ ? ", alternate screen on" : ", alternate screen off";
    out += cursor_visible_ ? ", cursor visible" : ", cursor hidden";
    out += line_mode_after_exit_ ? ", line mode" : ", raw or unknown modes";
    return out;
}

void TerminalSession::resize(int rows, int columns) {
    // The emulator changes size first, so what the program redraws in response lands on a screen
    // of the new size. The ioctl below makes the kernel send it SIGWINCH.
    vterm_set_size(vt_, rows, columns);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws);
}

void TerminalSession::send_signal(int sig) {
    // Once the process is reaped its number may belong to another one, so no signal is sent then.
    if (pid_ > 0 && !status_) kill(pid_, sig);
}

std::size_t occurrences(std::string_view text, std::string_view needle) {
    std::size_t n = 0;
    // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

} // namespace jex::e2e
