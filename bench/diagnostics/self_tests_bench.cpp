// Each self-test (F1-F5, F8 with the loopback plug), and all of them together as the fault
// table runs them, on the simulated board with the script console.
#include <benchmark/benchmark.h>

#include "board/board_config.h"
#include "console/console_backend.h"
#include "tests/diagnostics/self_test_runs.h"

namespace {

using namespace jex;
using jex::testing::SelfTest;

struct Bench {
    Bench() {
        const char* lines[4] = {nullptr, nullptr, nullptr, nullptr};
        apply_config_lines(lines); // the defaults
        screen::install_console(&console);
    }
    screen::ScriptBackend console;
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_SelfTest(benchmark::State& st) {
    auto test = static_cast<SelfTest>(st.range(0));
    simboard::SimBoard board(board_config, board_ports);
    board.fit_loopback_plug(true);
    ports::install_bus(&board);
    diagnostics::set_start_values();
    set_trigger_duration_source(&diagnostics::state.trigger_clocks);
    board_init();
    for (auto _ : st) {
        auto lines = jex::testing::run_self_test(test, bench().console);
        benchmark::DoNotOptimize(lines.data());
    }
    st.SetLabel(jex::testing::kSelfTestNames[static_cast<std::size_t>(test)]);
    ports::install_bus(nullptr);
}
BENCHMARK(BM_SelfTest)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The whole set as a technician runs it on a fresh board, F1-F5 and F8: once per fault in the
// fault table. Target for F8 alone: 2 s of CPU at 16 channels.
void BM_AllSelfTests(benchmark::State& st) {
    for (auto _ : st) {
        auto run = jex::testing::run_on_fresh_board({}, bench().console);
        benchmark::DoNotOptimize(run.detected.data());
    }
}
BENCHMARK(BM_AllSelfTests)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
