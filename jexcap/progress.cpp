/*
 * Draws and erases one status line on stderr, in place. Progress and show_status_line() both set
 * the shared flag line_showing, which tells clear_progress_line() whether there is anything to
 * erase. Each drawing starts with a carriage return and ends with ESC[K, which wipes what a longer
 * earlier line left behind.
 */
#include "jexcap/progress.h"

#include <cstdio>
#include <ctime>

#include <unistd.h>

#include "jexcap/messages.h"

namespace jexcap {
namespace {

constexpr double kQuietSeconds = 1.0;  // shorter work shows nothing
constexpr double kRedrawSeconds = 0.2;

bool line_showing = false;

double now() {
    // The monotonic clock does not follow changes to the system time, so elapsed times stay right.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace

Progress::Progress(std::string what, std::uint64_t total)
    : what_(escaped(what)), total_(total), enabled_(isatty(STDERR_FILENO) == 1), started_(now()) {}

Progress::~Progress() { clear_progress_line(); }

void Progress::update(std::uint64_t done) {
    if (!enabled_) return;
    const double t = now();
    if (t - started_ < kQuietSeconds || t - last_drawn_ < kRedrawSeconds) return;
    last_drawn_ = t;
    const double mb = 1024.0 * 1024.0;
    // If done passes total, the total and the percentage are dropped rather than shown above 100.
    if (total_ > 0 && done <= total_)
        std::fprintf(stderr, "\rjexcap: %s: %.0f MiB of %.0f MiB (%d%%)\x1b[K", what_.c_str(), static_cast<double>(done) / mb,
                     static_cast<double>(total_) / mb, static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total_)));
    else
        std::fprintf(stderr, "\rjexcap: %s: %.0f MiB\x1b[K", what_.c_str(), static_cast<double>(done) / mb);
    std::fflush(stderr);
    line_showing = true;
}

void show_status_line(const std::string& text) {
    static const bool terminal = isatty(STDERR_FILENO) == 1;
    if (!terminal) return;
    std::fprintf(stderr, "\rjexcap: %s\x1b[K", escaped(text).c_str());
    std::fflush(stderr);
    line_showing = true;
}

void clear_progress_line() {
    if (!line_showing) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    line_showing = false;
}

} // namespace jexcap
