// The repeat (F8) on the programs' simulated board at 20 MHz (oscillator / 2), per presenter on
// the terminal backend over a pty (a thread reads the terminal side): each run is the
// acquisition, the view drawn again with the new capture and the update encoded and written. A benchmark iteration is 50 runs of the
// real loop (show_timing_with, looking for keys between the steps). "runs_per_s" is the figure
// (target: at least 20). presented=1 sends every run's frame at once (the most work); 0 lets the
// terminal take frames as the view's live refresh sends them (every 50 ms), as the program runs.
#include <benchmark/benchmark.h>

#include "analyzer/acquire/repeat.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/timing/timing_view.h"
#include "bench/terminal/pty_harness.h"
#include "board/board_config.h"
#include "board/port_bus.h"
#include "board/registers.h"
#include "console/console.h"
#include "platform/simboard/simboard.h"
#include "startup/paced_board.h"
#include "tests/support/fixtures.h"

namespace {

using namespace jex;

constexpr int kRunsPerIteration = 50;
int runs_wanted = 0;
bool present_each = false;

// The repeat's own step, ended after the runs wanted; each run's frame sent at once if asked.
int counted_step() {
    const int before = analyzer::repeat_runs();
    const int step = analyzer::repeat_work().step();
    if (analyzer::repeat_runs() == before) return step;
    if (present_each) flush_console();
    return analyzer::repeat_runs() >= runs_wanted ? analyzer::kWorkEnds : step;
}

// Arguments: presenter (0 kitty, 1 sixel, 2 braille), cell width, cell height, presented.
void BM_RepeatOnTerminal(benchmark::State& st) {
    bench::PtyTerminal pty(bench::caps_for(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)),
                                           static_cast<int>(st.range(2))));
    screen::install_console(&pty.backend());
    jex::testing::use_default_config();
    simboard::SimBoard board(board_config, board_ports);
    startup::PacedBoard paced(board);
    ports::install_bus(&paced);
    board_init();
    analyzer::set_start_values();
    analyzer::update_sample_period();
    set_trigger_duration_source(&analyzer::state.trigger_clocks);
    analyzer::state.trigger_pattern = 0x00EF; // "XXX0 1XXX", the acquire benchmark's trigger
    analyzer::state.trigger_mask = 0x00E7;
    present_each = st.range(3) != 0;
    const analyzer::TimingWork& repeat = analyzer::repeat_work();
    const analyzer::TimingWork counted{counted_step, repeat.key, repeat.hold, repeat.help};
    double runs = 0;
    const bench::PtyTerminal::Mark from = pty.mark();
    for (auto _ : st) {
        runs_wanted = kRunsPerIteration;
        if (!analyzer::start_repeat(0)) break;
        analyzer::show_timing_with(counted);
        analyzer::finish_repeat();
        runs += analyzer::repeat_runs();
    }
    const bench::PtyTerminal::Mark to = pty.mark();
    st.counters["runs_per_s"] = benchmark::Counter(runs, benchmark::Counter::kIsRate);
    st.counters["bytes_per_run"] = runs > 0 ? static_cast<double>(to.bytes - from.bytes) / runs : 0;
    ports::install_bus(nullptr);
    screen::install_console(nullptr);
}
BENCHMARK(BM_RepeatOnTerminal)
    ->ArgNames({"presenter", "cell_w", "cell_h", "presented"})
    ->Args({0, 8, 16, 1})  // kitty, 640x400
    ->Args({0, 16, 32, 1}) // kitty, 1280x800
    ->Args({1, 10, 20, 1}) // sixel at scale 1
    ->Args({1, 6, 13, 1})  // sixel resampled down: xterm's bitmap font, 480x300
    ->Args({2, 0, 0, 1})   // braille
    ->Args({0, 8, 16, 0})
    ->Args({1, 10, 20, 0})
    ->Args({2, 0, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
