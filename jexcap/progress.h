#pragma once
// A progress line on stderr for work that runs longer than about a second, only when stderr is
// a terminal: "jexcap: reading big.vcd: 312 MiB of 1024 MiB (30%)", redrawn in place.
#include <cstdint>
#include <string>

namespace jexcap {

class Progress {
public:
    // total 0: unknown (a pipe); only the bytes done are shown.
    Progress(std::string what, std::uint64_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // Cheap enough to call for every buffer of input.
    void update(std::uint64_t done);

private:
    std::string what_;
    std::uint64_t total_;
    bool enabled_;
    double started_, last_drawn_ = 0.0;
};

// Erases a progress line, if one is showing, so that a message starts at the left margin.
void clear_progress_line();

// A status line of work whose state matters from the start (a capture waiting for its trigger):
// "jexcap: TEXT", drawn in place at once when stderr is a terminal; nothing otherwise. A
// message or clear_progress_line erases it.
void show_status_line(const std::string& text);

} // namespace jexcap
