/*
 * Resets the board to a stopped clock, and steps it by SELF until the triggered status bit shows.
 */
#include "board/registers.h"
#include "diagnostics/self_tests.h"

namespace jex::diagnostics {

void restart_board() {
    load_trigger(0x00, 0xFF);
    set_clock_select(clock_code::STOPPED);
    assert_reset();
    pulse_self_clock();
    release_reset();
}

TriggerRun clock_until_trigger() {
    TriggerRun run = {0, 0, 0};
    while (run.count < kTriggerRunLimit) {
        self_clock_low();
        run.data = read_data();
        self_clock_high();
        run.status = read_address();
        // Breaking before the increment leaves the triggering clock uncounted; a run without
        // trigger ends with count at kTriggerRunLimit.
        if (run.status & status::TRIGGERED) break;
        ++run.count;
    }
    return run;
}

} // namespace jex::diagnostics
