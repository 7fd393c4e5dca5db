#pragma once
// Waits that look at the board again and again until it has done something (the trigger, the end
// of recording): the first looks come back to back, so a board that is quick is seen at once;
// after that each look is followed by a short idle wait on the bus, so a wait that lasts holds
// no processor core. The board's own timing does not depend on how often it is looked at.
#include <cstdint>

namespace jex {

struct PollWait {
    std::uint64_t started_ns; // bus time of the first look
    std::uint32_t looks;      // looks so far
    std::uint64_t pause_ns;   // the idle after the next look, once the quick looks are over
};

namespace poll_wait {
// Back to back until both of these have passed: a thousand looks (some 5 ms of a board's bus
// cycles, more than a capture at the slowest oscillator clock takes once it has triggered at
// once) and 2 ms.
constexpr std::uint32_t kQuickLooks = 1000;
constexpr std::uint64_t kQuickNs = 2'000'000;
// Then idle waits from the first pause, doubling up to the longest: Esc is still seen at once.
constexpr std::uint64_t kFirstPauseNs = 50'000;
constexpr std::uint64_t kLongestPauseNs = 2'000'000;
} // namespace poll_wait

// Starts a wait at the installed bus's time now.
PollWait start_poll_wait();

// Call once after each look: returns at once during the quick looks, later after an idle
// wait on the bus (bus_idle).
void poll_pause(PollWait& wait);

} // namespace jex
