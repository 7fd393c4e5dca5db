/*
 * Runs a terminal backend on the slave side of a pty while a thread reads the master side, so that
 * output can be measured in bytes and in write calls. A marker written to the slave acts as a
 * fence: once the reader has matched it, all earlier output has been counted, and kept if keeping
 * is on. The byte and marker totals are shared between the threads as running sums, so a cost is
 * the difference between two marks.
 */
#include "bench/terminal/pty_harness.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kCountedFds = 1024;
std::array<std::atomic<std::size_t>, kCountedFds> writes_on_fd{};

constexpr std::string_view kMarker = "\033]7777;mark\007";
std::mutex kept_mutex;

} // namespace

// Every write() of the process goes through here (the libraries' calls included): counted by
// descriptor, then done by the system call itself.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
    if (fd >= 0 && fd < kCountedFds) writes_on_fd[static_cast<std::size_t>(fd)].fetch_add(1, std::memory_order_relaxed);
    // Calling write() here would re-enter this function without end.
    return syscall(SYS_write, fd, data, size);
}

namespace jex::bench {

std::size_t write_calls(int fd) {
    return fd >= 0 && fd < kCountedFds ? writes_on_fd[static_cast<std::size_t>(fd)].load() : 0;
}

PtyTerminal::PtyTerminal(const graphics::TerminalCaps& caps, int rows, int columns) {
    unsetenv("LINES"); // curses would take them over the pty's size
    unsetenv("COLUMNS");
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_xpixel = static_cast<unsigned short>(caps.cell_width * columns);
    ws.ws_ypixel = static_cast<unsigned short>(caps.cell_height * rows);
    openpty(&master_, &slave_, nullptr, nullptr, &ws);
    in_ = fdopen(dup(slave_), "r");
    out_ = fdopen(dup(slave_), "w");
    // Reading starts before the backend exists, because a pty holds little and a long start-up
    // draw could block with nobody reading.
    reader_ = std::thread([this] { read_master(); });
    backend_ = std::make_unique<terminal::TerminalBackend>(in_, out_, "xterm-256color", caps);
    backend_->set_caps(caps);
    mark();
}

PtyTerminal::~PtyTerminal() {
    // The backend goes first, while its streams are open and the reader still takes what it writes
    // on the way out.
    backend_.reset();
    mark();
    stop_ = true;
    reader_.join();
    std::fclose(in_);
    std::fclose(out_);
    ::close(slave_);
    ::close(master_);
}

void PtyTerminal::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The reader sees the marker only after everything written before it.
PtyTerminal::Mark PtyTerminal::mark() {
    const std::size_t seen = markers_seen_.load();
    if (::write(slave_, kMarker.data(), kMarker.size()) == static_cast<ssize_t>(kMarker.size()))
        while (markers_seen_.load() == seen) poll(nullptr, 0, 1);
    // Markers go out through slave_, not out_'s duplicate, so they add no write calls. With
    // 12-byte markers, 524 bytes received and 2 markers seen give 500.
    return {received_.load() - markers_seen_.load() * kMarker.size(), write_calls(fileno(out_))};
}

// Turning keeping off also clears the text, so call kept() first.
void PtyTerminal::keep(bool on) {
    mark();
    std::lock_guard<std::mutex> lock(kept_mutex);
    kept_.clear();
    keep_ = on;
}

std::string PtyTerminal::kept() {
    mark();
    std::lock_guard<std::mutex> lock(kept_mutex);
    std::string out = kept_;
    for (std::size_t at; (at = out.find(kMarker)) != std::string::npos;) out.erase(at, kMarker.size());
    return out;
}

// Counts every byte; the markers' own bytes are taken off in mark().
void PtyTerminal::read_master() {
    std::size_t matched = 0; // bytes of the marker matched so far
    char buffer[65536];
    while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        // The 20 ms limit lets the loop notice stop_ when no output comes.
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) continue;
        if (keep_) {
            std::lock_guard<std::mutex> lock(kept_mutex);
            kept_.append(buffer, static_cast<std::size_t>(n));
        }
        // Added before the markers are matched, so mark() never subtracts a marker whose bytes are
        // not yet counted.
        received_ += static_cast<std::size_t>(n);
        for (ssize_t i = 0; i < n; ++i) {
            // A marker may be split across reads. After a mismatch only ESC can begin a new one,
            // as it occurs nowhere else in the marker.
            matched = buffer[i] == kMarker[matched] ? matched + 1 : (buffer[i] == kMarker[0] ? 1 : 0);
            if (matched == kMarker.size()) {
                matched = 0;
                markers_seen_.fetch_add(1);
            }
        }
    }
}

} // namespace jex::bench
