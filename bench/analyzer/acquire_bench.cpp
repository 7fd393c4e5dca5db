// One whole acquisition on the simulated board, from the call to its return, at each clock code
// the clock menu offers. The read-back of 8192 words dominates.
#include <benchmark/benchmark.h>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/analyzer_state.h"
#include "board/board_config.h"
#include "board/port_bus.h"
#include "board/registers.h"
#include "platform/screen/script_backend.h"
#include "platform/simboard/simboard.h"

namespace {

void BM_Acquire(benchmark::State& bench) {
    using namespace jex;
    const char* lines[4] = {nullptr, nullptr, nullptr, nullptr};
    apply_config_lines(lines);
    screen::ScriptBackend console;
    screen::install_console(&console);
    analyzer::set_start_values();
    set_trigger_duration_source(&analyzer::state.trigger_clocks);
    auto code = static_cast<std::int16_t>(bench.range(0));
    for (auto _ : bench) {
        bench.PauseTiming();
        simboard::SimBoard board(board_config, board_ports);
        ports::install_bus(&board);
        board_init();
        console.screen().clear();
        bench.ResumeTiming();
        analyzer::acquire(0x00EF, 0x00E7, code);
        benchmark::DoNotOptimize(analyzer::state.samples.data());
    }
    ports::install_bus(nullptr);
}
BENCHMARK(BM_Acquire)->Arg(7)->Arg(6)->Arg(5)->Arg(4)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
