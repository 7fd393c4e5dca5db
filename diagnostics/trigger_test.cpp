// Trigger logic test: a known ramp in memory, then the don't-care trigger with and without
// stretch, every 8-bit pattern, and the end of recording after the trigger.
#include "board/board_config.h"
#include "board/memory_write_mode.h"
#include "board/registers.h"
#include "console/console.h"
#include "diagnostics/self_tests.h"
#include "board/port_bus.h"

namespace jex::diagnostics {
namespace {
constexpr int kFillWords = 513;       // addresses 0..512: every pattern comes round twice
constexpr std::uint16_t kShortCount = 5;
constexpr std::uint16_t kLongCount = 6;
constexpr std::uint16_t kLatestTrigger = 0x105;
// The comparator wakes this many clocks after reset, so a pattern below it first comes round
// on the ramp's second lap.
constexpr std::uint16_t kWarmupClocks = 5;
constexpr std::uint16_t kRampLap = 256;
// Recording stops on this SELF clock after the triggering one.
constexpr int kClocksToRecordingEnd = 4096;

void fill_ramp() {
    memory_write_mode();
    restart_board();
    for (int i = 0; i < kFillWords; ++i) {
        port_out(board_ports.port_b, static_cast<std::uint8_t>(i & 0xFF));
        pulse_self_clock();
    }
    board_init();
    disable_write();
}

void reset_with_self_clock() {
    assert_reset();
    pulse_self_clock();
    release_reset();
}

void dont_care_tests() {
    set_clock_select(clock_code::STOPPED);
    reset_with_self_clock();
    load_trigger(0xFF, 0xFF);
    clear_stretch();
    TriggerRun run = clock_until_trigger();
    if (run.count != kShortCount)
        print_formatted("ERROR ON SHORT TRIGGER DONT CARE TEST count %x data %x addr %x\n", run.count, run.data, run.status);

    reset_with_self_clock();
    load_trigger(0xFF, 0xFF);
    set_stretch();
    run = clock_until_trigger();
    if (run.count != kLongCount)
        print_formatted("ERROR ON LONG TRIGGER DONT CARE TEST count %x data %x addr %x\n", run.count, run.data, run.status);
}

// The ramp holds c & 0xFF at address c, so the trigger must come where p first appears after
// the warm-up and show p itself on the data lines.
bool pattern_seen_where_expected(std::uint16_t p, const TriggerRun& run) {
    const std::uint16_t expected_count = p >= kWarmupClocks ? p : static_cast<std::uint16_t>(kRampLap + p);
    return (run.data & 0xFF) == p && run.count == expected_count && (run.status & 0x0FFF) <= kLatestTrigger;
}

void pattern_tests() {
    for (std::uint16_t p = 0; p <= 0xFF; ++p) {
        disable_write();
        set_clock_select(clock_code::STOPPED);
        reset_with_self_clock();
        clear_stretch();
        load_trigger(p, 0x00);
        TriggerRun run = clock_until_trigger();
        if (!pattern_seen_where_expected(p, run))
            print_formatted("trigger test error expected data %x actual %x address %x\n", p, run.data, run.status);
    }
}

// Both sides of the stop: a board that stops early puts the trigger at the wrong index of every
// capture just as surely as one that stops late.
void recording_end_test() {
    for (int i = 1; i < kClocksToRecordingEnd; ++i) pulse_self_clock();
    std::uint16_t v = read_address();
    if (!(v & status::RECORDING)) print_formatted("trigger count completes early %x\n", v);
    pulse_self_clock();
    v = read_address();
    if (v & status::RECORDING) print_formatted("trigger count does not complete %x\n", v);
}
} // namespace

void trigger_test() {
    fill_ramp();
    dont_care_tests();
    pattern_tests();
    recording_end_test();
    print_formatted("trigger test complete - press any key\n");
}

} // namespace jex::diagnostics
