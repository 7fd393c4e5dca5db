// jexcap capture on the simulated board, the whole process as a script runs it, beside what it
// is measured against: the whole process of jexcap export writing the same format from a
// capture file, plus one acquisition in-process as the acquire benchmark times it (oscillator
// / 2, its trigger "XXX0 1XXX"). The three run by turns, so all see the same machine; the
// ratio of the medians is the figure (target: at most 1.5).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/capture/capture_format.h"
#include "bench/whole_process.h"
#include "board/board_config.h"
#include "board/port_bus.h"
#include "board/registers.h"
#include "platform/screen/script_backend.h"
#include "platform/simboard/simboard.h"


namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double run_ms(const std::vector<std::string>& argv, const std::string& directory) {
    return jex::bench::run_process_us(argv, directory) / 1000.0;
}

using jex::bench::median;

// One acquisition as BM_Acquire/7 times it: a fresh simulated board, the call alone.
double acquire_ms() {
    using namespace jex;
    static screen::ScriptBackend console;
    screen::install_console(&console);
    simboard::SimBoard board(board_config, board_ports);
    ports::install_bus(&board);
    board_init();
    console.screen().clear();
    const auto start = Clock::now();
    analyzer::acquire(0x00EF, 0x00E7, 7);
    const auto end = Clock::now();
    benchmark::DoNotOptimize(analyzer::state.samples.data());
    ports::install_bus(nullptr);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void BM_CaptureBesideExportAndAcquire(benchmark::State& bench, const char* format) {
    const fs::path dir = fs::temp_directory_path() / ("jexcap_capture_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "JEXLOGIC.CFG") << "390\n1\n40.0\n16\n";
    const std::string out = std::string("out.") + format;
    // The capture file export reads: one jexcap capture wrote.
    run_ms({JEXCAP_BINARY, "capture", "-o", "in.cap", "--trigger", "XXX0 1XXX"}, dir.string());
    const char* lines[4] = {nullptr, nullptr, nullptr, nullptr};
    jex::apply_config_lines(lines);
    jex::analyzer::set_start_values();
    jex::set_trigger_duration_source(&jex::analyzer::state.trigger_clocks);
    std::vector<double> capture, exported, acquired;
    for (auto _ : bench) {
        capture.push_back(run_ms({JEXCAP_BINARY, "capture", "-o", out, "--trigger", "XXX0 1XXX"}, dir.string()));
        exported.push_back(run_ms({JEXCAP_BINARY, "export", "in.cap", "-o", out}, dir.string()));
        acquired.push_back(acquire_ms());
    }
    fs::remove_all(dir);
    bench.counters["capture_ms"] = median(capture);
    bench.counters["export_ms"] = median(exported);
    bench.counters["acquire_ms"] = median(acquired);
    bench.counters["ratio"] = median(capture) / (median(exported) + median(acquired));
}
BENCHMARK_CAPTURE(BM_CaptureBesideExportAndAcquire, vcd, "vcd")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaptureBesideExportAndAcquire, sr, "sr")->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaptureBesideExportAndAcquire, csv, "csv")->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
