#pragma once
// The five board self-tests and the two sequences they share. Each prints one line per mismatch,
// always runs to its end and finishes with a line ending in "- press any key".
#include <cstdint>

namespace jex::diagnostics {

// All-don't-care trigger, clock stopped, one SELF clock under reset, reset released.
void restart_board();

struct TriggerRun {
    std::uint16_t count;  // SELF clocks before the one that showed the triggered bit; 522 if none did
    std::uint16_t data;   // data word of the last clock run
    std::uint16_t status; // status word of the last clock run
};
constexpr std::uint16_t kTriggerRunLimit = 522;

// SELF clocks until the status word shows the triggered bit, at most kTriggerRunLimit of them.
TriggerRun clock_until_trigger();

void reset_test();
void address_count_test();
void clocks_test();
void memory_test();
void trigger_test();

} // namespace jex::diagnostics
