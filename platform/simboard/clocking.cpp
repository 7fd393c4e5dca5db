// Simulated time and the sample clock. The divider chain runs freely from time 0, so the
// edges of every clock are a function of time alone; clocks are taken a run of constant input
// at a time, not one by one.
#include <cmath>

#include "platform/simboard/board_state.h"
#include "platform/simboard/signal_source.h"

namespace jex::simboard {
namespace {

enum class Source : std::uint8_t { none, self, oscillator, external };

constexpr std::uint64_t kExternalPeriodNs = 1000;
constexpr std::uint64_t kExternalRiseNs = 500;  // the counter steps on the falling edge

Source clock_source(const SimBoardState& s) {
    const int code = control_lines(s) & ctl::CLOCK_SELECT;
    if (code == 0 || code == 2)
        return Source::self;
    if (code == 1)
        return Source::external;
    return s.oscillator_mhz > 0.0 ? Source::oscillator : Source::none;
}

// Edges per ns of the divided oscillator for codes 7..3 (stage 0: /2 .. stage 4: /32). The
// stages ripple, so a dead stage silences its own output and every one after it, and a stage
// at the wrong ratio slows them all.
double oscillator_rate(const SimBoardState& s) {
    const int stage = 7 - (control_lines(s) & ctl::CLOCK_SELECT);
    const auto feeding = static_cast<std::uint8_t>((2u << stage) - 1);
    if (s.faults.oscillator_dead || (s.faults.dead_stages & feeding) != 0)
        return 0.0;
    double divisor = 1.0;
    for (int k = 0; k <= stage; ++k)
        divisor *= (s.faults.stage_ratio3 >> k & 1) != 0 ? 3.0 : 2.0;
    return s.oscillator_mhz * s.faults.oscillator_factor / 1000.0 / divisor;
}

// The external clock from the signal source reaches the board unless its input is dead or the
// loopback plug feeds it instead.
bool external_from_source(const SimBoardState& s) { return !s.loopback_plug && s.faults.external_input_level < 0; }

// Edges of the free-running clock that come before t.
std::uint64_t edges_before(Source source, double rate, std::uint64_t t) {
    if (source == Source::external)
        return t <= kExternalRiseNs ? 0 : (t - kExternalRiseNs - 1) / kExternalPeriodNs + 1;
    return static_cast<std::uint64_t>(std::ceil(static_cast<double>(t) * rate));
}

void advance_to(SimBoardState& s, std::uint64_t end) {
    const Source source = clock_source(s);
    const bool free_running = source == Source::oscillator || (source == Source::external && external_from_source(s));
    if (!free_running || held_in_reset(s) || s.stopped) {
        s.now_ns = end;
        return;
    }
    const double rate = source == Source::oscillator ? oscillator_rate(s) : 0.0;
    s.clock_outruns_carry = rate * kSlowCarryNs > 1.0;
    const bool sampling_inputs =
        !s.loopback_plug && !bus_from_memory(s) && (control_lines(s) & ctl::DIR) == ctl::DIR_RUN;
    std::uint64_t from = s.now_ns;
    std::uint64_t edges_from = edges_before(source, rate, from);
    while (from < end && !s.stopped) {
        const std::uint64_t to = sampling_inputs ? std::min(end, next_signal_change(from)) : end;
        const std::uint64_t edges_to = edges_before(source, rate, to);
        run_clocks(s, from, edges_to - edges_from, true);
        from = to;
        edges_from = edges_to;
    }
    s.clock_outruns_carry = false;
    s.now_ns = end;
}

} // namespace

void bus_cycle(SimBoardState& s) {
    if (!s.interrupts_masked && s.now_ns >= s.next_timer_ns) {
        // The timer interrupt's handler holds the bus for a while.
        advance_to(s, s.now_ns + kTimerStealNs);
        s.next_timer_ns += kTimerPeriodNs;
        if (s.next_timer_ns <= s.now_ns)
            s.next_timer_ns = s.now_ns + kTimerPeriodNs;
    }
    advance_to(s, s.now_ns + kBusCycleNs);
}

void let_time_pass(SimBoardState& s, std::uint64_t ns) { advance_to(s, s.now_ns + ns); }

void self_edge(SimBoardState& s, bool rising) {
    if (rising != s.faults.self_falling_edge && clock_source(s) == Source::self)
        run_clocks(s, s.now_ns, static_cast<std::uint64_t>(s.faults.clocks_per_self_edge), false);
}

void external_edge(SimBoardState& s) {
    if (s.faults.external_input_level < 0 && clock_source(s) == Source::external)
        run_clocks(s, s.now_ns, 1, true);
}

} // namespace jex::simboard
