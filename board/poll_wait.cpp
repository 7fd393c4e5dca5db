/*
 * Paces polling loops by look count first, then by bus time, then by growing idles.
 */
#include "board/poll_wait.h"

#include <algorithm>

#include "board/port_bus.h"

namespace jex {

PollWait start_poll_wait() { return {bus_time_ns(), 0, poll_wait::kFirstPauseNs}; }

void poll_pause(PollWait& wait) {
    if (wait.looks < poll_wait::kQuickLooks) {
        ++wait.looks;
        return;
    }
    if (bus_time_ns() - wait.started_ns < poll_wait::kQuickNs) return;
    bus_idle(wait.pause_ns);
    // Successive pauses are 50, 100, 200 and so on to 1600 µs, then stay at 2000.
    wait.pause_ns = std::min(wait.pause_ns * 2, poll_wait::kLongestPauseNs);
}

} // namespace jex
