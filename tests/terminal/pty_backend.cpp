/*
 * Runs a TerminalBackend on the slave side of a pseudo-terminal and plays its output into
 * libvterm, so tests can send key bytes and look at the resulting screen. Bytes from send reach
 * the backend through the pty, and keys_until collects the keys it decodes. Output comes back
 * through drain, which must run before row, cell or the cursor methods can show the latest
 * drawing.
 */
#include "tests/terminal/pty_backend.h"

#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace jex::testing {

PtyBackend::PtyBackend(const char* term, int rows, int columns, graphics::TerminalCaps caps) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    openpty(&master_, &slave_, nullptr, nullptr, &ws);
    // A nonblocking master lets drain find the pty empty and go on to its deadline check instead
    // of hanging in read.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Each stream gets its own duplicate, so fclose in the destructor leaves slave_ open for its
    // own close.
    in_ = fdopen(dup(slave_), "r");
    out_ = fdopen(dup(slave_), "w");
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<PtyBackend*>(user)->cursor_visible_ = val->boolean != 0;
        return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    // The emulator is set up before the backend starts, so the drain below can play what the
    // backend writes at startup.
    backend_ = std::make_unique<terminal::TerminalBackend>(in_, out_, term, caps);
    drain();
}

PtyBackend::~PtyBackend() {
    // The backend goes first, while the streams it was given are still open.
    backend_.reset();
    std::fclose(in_);
    std::fclose(out_);
    ::close(slave_);
    ::close(master_);
    vterm_free(vt_);
}

void PtyBackend::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n <= 0) {
            drain();
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

bool PtyBackend::wait_for_input(std::size_t bytes) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        int waiting = 0;
        if (ioctl(slave_, FIONREAD, &waiting) == 0 && static_cast<std::size_t>(waiting) >= bytes) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        poll(nullptr, 0, 1);
    }
}

// The kernel moves pty output to the master side asynchronously, so reading until "nothing
// more" could stop early. A marker written after the backend's output ends the read instead.
void PtyBackend::drain() {
    static constexpr std::string_view kMarker = "\033]7777;drained\007";
    // Flushing first puts buffered output ahead of the marker, which bypasses stdio.
    std::fflush(out_);
    if (::write(slave_, kMarker.data(), kMarker.size()) != static_cast<ssize_t>(kMarker.size())) return;
    std::string chunk;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        char buffer[8192];
        ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            chunk.append(buffer, static_cast<std::size_t>(n));
            // Searches all bytes so far, since the marker may be split between two reads. It is
            // erased before the bytes are counted and played.
            std::size_t at = chunk.find(kMarker);
            if (at != std::string::npos) {
                chunk.erase(at, kMarker.size());
                break;
            }
        } else {
            pollfd p{master_, POLLIN, 0};
            poll(&p, 1, 10);
        }
    }
    bytes_ += chunk.size();
    raw_ += chunk;
    vterm_input_write(vt_, chunk.data(), chunk.size());
}

// The sentinel is included in the result. After two seconds the keys so far come back without it.
std::vector<std::uint16_t> PtyBackend::keys_until(std::uint16_t sentinel) {
    std::vector<std::uint16_t> keys;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        drain();
        if (!backend_->key_waiting()) {
            poll(nullptr, 0, 1);
            continue;
        }
        keys.push_back(backend_->read_key());
        if (keys.back() == sentinel) break;
    }
    drain();
    return keys;
}

void PtyBackend::resize(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    // Both sizes are set before the signal, so a handler that asks for the size gets the new one.
    ioctl(master_, TIOCSWINSZ, &ws);
    vterm_set_size(vt_, rows, columns);
    // The test process does not own the pty, so the kernel's SIGWINCH goes nowhere: send it.
    kill(getpid(), SIGWINCH);
}

std::string PtyBackend::row(int r) const {
    int rows = 0, columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    std::string out;
    for (int c = 0; c < columns; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        std::uint32_t ch = cell.chars[0];
        // An empty cell becomes a space and anything above 0x7E a '#', as with braille cells.
        out += (ch == 0 || ch > 0x7E) ? (ch == 0 ? ' ' : '#') : static_cast<char>(ch);
    }
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::uint32_t PtyBackend::cell(int r, int c) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
    // Zero for an empty cell, where row gives a space.
    return cell.chars[0];
}

int PtyBackend::cursor_row() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
}

int PtyBackend::cursor_column() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
}

} // namespace jex::testing
