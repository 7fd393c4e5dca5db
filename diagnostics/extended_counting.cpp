// Counting at speed, the wrap bit and the oscillator frequency.
//
// At each divided clock the board is armed with a trigger every clock satisfies, so it stops by
// itself after a count fixed by its own logic: the 5 warm-up clocks, the triggering clock and
// the 4096 recorded after it. The count at the stop does not depend on the PC; the status reads
// it took do, and double from code to code; the time it took, on the PC's own clock, gives the
// oscillator's frequency.
#include <algorithm>
#include <array>
#include <cmath>

#include "board/board_config.h"
#include "board/port_bus.h"
#include "board/registers.h"
#include "console/console.h"
#include "diagnostics/extended_parts.h"
#include "diagnostics/self_tests.h"

namespace jex::diagnostics {
namespace {

constexpr std::array<std::int16_t, 5> kCodes = {clock_code::DIV2, clock_code::DIV4, clock_code::DIV8, clock_code::DIV16,
                                                clock_code::DIV32};
constexpr std::array<int, 5> kDivisors = {2, 4, 8, 16, 32};
constexpr std::uint16_t kStopCount = 5 + 1 + 4096;
// While the clock runs, the two bytes of a status read are taken at different counts: the low
// byte of an earlier one beside the high byte of a later one.
constexpr std::uint16_t kHighestTornRead = kStopCount | 0x00FF;
constexpr int kRunsPerCode = 3;  // the best of three: a run the PC was called away from reads fewer
constexpr double kTolerance = 0.02;
constexpr int kFewestReadsCompared = 20;  // fewer reads are too coarse to show a ratio
constexpr std::uint64_t kStallNs = 10'000'000;
constexpr std::uint64_t kMillisecondNs = 1'000'000;
constexpr int kWrapClocks = 3 * 8192;

enum class RunEnd : std::uint8_t { stopped, runaway, stalled, too_long, esc };

struct Run {
    RunEnd end = RunEnd::stopped;
    std::uint16_t count = 0;
    int reads = 0;
    std::uint64_t elapsed_ns = 0;  // from the reset's release to the stop
};

// Each code's best run: the most status reads, the shortest time. The oscillator part reads it.
std::array<Run, kCodes.size()> best_runs;

bool oscillator_configured() {
    return std::isfinite(board_config.oscillator_mhz) && board_config.oscillator_mhz > 0.0f;
}

// How long the count should take at a divisor, from the configured oscillator; 0 unknown.
double window_ns(int divisor) {
    if (!oscillator_configured()) return 0.0;
    return kStopCount * divisor * 1000.0 / static_cast<double>(board_config.oscillator_mhz);
}

void arm_for_stop(std::int16_t code) {
    assert_reset();
    set_clock_select(clock_code::STOPPED);
    pulse_self_clock();
    load_trigger(0x00, 0xFF);
    enable_write();
    set_clock_select(code);
}

struct Limits {
    std::uint64_t stall_ns, overdue_ns, longest_ns;
};

Limits limits_for(int divisor) {
    const double window = window_ns(divisor);
    const auto ns = [](double v) { return static_cast<std::uint64_t>(v); };
    if (window <= 0.0) return {kStallNs, 0, 1000 * kMillisecondNs};
    const double period = window / kStopCount;
    return {std::max(kStallNs, ns(8 * period)), ns(2 * window) + kMillisecondNs, ns(20 * window) + 100 * kMillisecondNs};
}

// Why a board that is still recording is not waited for any longer, or stopped: go on.
RunEnd give_up(std::uint16_t count, std::uint64_t waited, std::uint64_t unchanged, const Limits& limits) {
    if (count > kHighestTornRead) return RunEnd::runaway;
    if (unchanged > limits.stall_ns) return RunEnd::stalled;
    if (waited > limits.longest_ns) return RunEnd::too_long;
    if (waited > limits.overdue_ns && esc_pressed()) return RunEnd::esc;
    return RunEnd::stopped;
}

// Polls the status word until the board stops. No idle wait in this loop: the time between two
// reads is how exactly the stop is seen. The keyboard is looked at only once the stop is late.
Run count_once(std::int16_t code, int divisor) {
    const Limits limits = limits_for(divisor);
    arm_for_stop(code);
    const std::uint64_t before = bus_time_ns();
    release_reset();
    const std::uint64_t start = (before + bus_time_ns()) / 2;
    Run run;
    std::uint64_t previous = start, last_change = start;
    for (;;) {
        const std::uint16_t status = read_address();
        const std::uint64_t now = bus_time_ns();
        ++run.reads;
        const auto count = static_cast<std::uint16_t>(status & status::COUNT);
        if (count != run.count) last_change = now;
        run.count = count;
        // The stop came between the last two reads.
        run.elapsed_ns = (previous + now) / 2 - start;
        previous = now;
        if ((status & status::RECORDING) == 0) {
            run.count = static_cast<std::uint16_t>(read_address() & status::COUNT);  // now it holds still
            break;
        }
        run.end = give_up(count, now - start, now - last_change, limits);
        if (run.end != RunEnd::stopped) break;
    }
    set_clock_select(clock_code::STOPPED);
    return run;
}

bool good(const Run& run) { return run.end == RunEnd::stopped && run.count == kStopCount; }

// The first bad run of a code, or its best run.
Run runs_at(std::size_t k) {
    Run best;
    for (int r = 0; r < kRunsPerCode; ++r) {
        const Run run = count_once(kCodes[k], kDivisors[k]);
        if (!good(run)) return run;
        if (r == 0 || run.reads > best.reads) best.reads = run.reads;
        if (r == 0 || run.elapsed_ns < best.elapsed_ns) best.elapsed_ns = run.elapsed_ns;
        best.count = run.count;
        if (esc_pressed()) return {RunEnd::esc};
    }
    return best;
}

void print_bad_run(int code, const Run& run) {
    switch (run.end) {
    case RunEnd::stopped: print_formatted("code %d stopped at count %u, not %u\n", code, run.count, kStopCount); break;
    case RunEnd::runaway: print_formatted("code %d still recording at count %u, past %u\n", code, run.count, kStopCount); break;
    case RunEnd::stalled: print_formatted("code %d: the count stands still at %u\n", code, run.count); break;
    case RunEnd::too_long: print_formatted("code %d does not stop by itself (count %u)\n", code, run.count); break;
    case RunEnd::esc: break;
    }
}

// Each code's reads about twice the one before; -1 when they are, else the first code that is off.
int reads_not_doubling() {
    for (std::size_t k = 1; k < kCodes.size(); ++k) {
        const int before = best_runs[k - 1].reads;
        if (before < kFewestReadsCompared) continue;
        const double ratio = static_cast<double>(best_runs[k].reads) / before;
        if (ratio < 1.75 || ratio > 2.25) return static_cast<int>(k);
    }
    return -1;
}

} // namespace

Verdict counting_at_speed() {
    best_runs = {};
    for (std::size_t k = 0; k < kCodes.size(); ++k) {
        best_runs[k] = runs_at(k);
        if (best_runs[k].end == RunEnd::esc) return Verdict::stopped;
        if (good(best_runs[k])) continue;
        print_bad_run(kCodes[k], best_runs[k]);
        return Verdict::fail;
    }
    const int off = reads_not_doubling();
    if (off >= 0) {
        const auto k = static_cast<std::size_t>(off);
        print_formatted("code %d took %d status reads, %.1f times code %d's\n", kCodes[k], best_runs[k].reads,
                        static_cast<double>(best_runs[k].reads) / best_runs[k - 1].reads, kCodes[k - 1]);
        return Verdict::fail;
    }
    print_formatted("codes 7-3 stop at %u; status reads", kStopCount);
    for (const Run& run : best_runs) print_formatted(" %d", run.reads);
    print_formatted("\n");
    return Verdict::pass;
}

Verdict oscillator_frequency() {
    const Run& slowest = best_runs.back();
    if (slowest.reads == 0) {
        print_formatted("not measured: the counting failed before oscillator/32\n");
        return Verdict::fail;
    }
    if (!good(slowest)) {
        print_formatted("not measured: oscillator/32 did not stop at count %u\n", kStopCount);
        return Verdict::fail;
    }
    const double measured = kStopCount * kDivisors.back() * 1000.0 / static_cast<double>(slowest.elapsed_ns);
    if (!oscillator_configured()) {
        print_formatted("%.2f MHz measured, no frequency configured\n", measured);
        return Verdict::fail;
    }
    const double configured = board_config.oscillator_mhz;
    const bool within = std::fabs(measured - configured) <= kTolerance * configured;
    print_formatted("%.2f MHz measured, %.2f configured: %s 2 %%\n", measured, configured,
                    within ? "within" : "off by more than");
    return within ? Verdict::pass : Verdict::fail;
}

// SELF clocks far past the first wrap: bit 13 must stay set once the count has passed 8191.
Verdict wrap_bit() {
    restart_board();
    long errors = 0;
    int first_at = 0;
    std::uint16_t first_want = 0, first_got = 0;
    for (int i = 0; i <= kWrapClocks; ++i) {
        if (i % 1024 == 0 && esc_pressed()) return Verdict::stopped;
        const auto got = static_cast<std::uint16_t>(read_address() & status::COUNT);
        const auto want = static_cast<std::uint16_t>((i >= 8192 ? status::WRAPPED : 0) | (i & status::ADDRESS));
        if (got != want && errors++ == 0) {
            first_at = i;
            first_want = want;
            first_got = got;
        }
        if (i < kWrapClocks) pulse_self_clock();
    }
    if (errors == 0) {
        print_formatted("%d SELF clocks, bit 13 set from count 8192 on: no errors\n", kWrapClocks);
        return Verdict::pass;
    }
    print_formatted("%ld error%s, first after %d clocks: expected %04x actual %04x\n", errors, errors == 1 ? "" : "s",
                    first_at, first_want, first_got);
    return Verdict::fail;
}

} // namespace jex::diagnostics
