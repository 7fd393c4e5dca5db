// Saving and loading one capture: the analyzer's save (with its fsync), the same write without
// the fsync, and a load.
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/capture/capture_file.h"
#include "analyzer/capture/capture_format.h"
#include "board/board_config.h"
#include "platform/screen/script_backend.h"

namespace {

namespace fs = std::filesystem;

jex::screen::ScriptBackend console;

// The capture file lives beside the benchmark's other files, on the disk a user would save to.
std::string capture_path() {
    static const std::string path = (fs::current_path() / "capture_bench.cap").string();
    return path;
}

void set_up() {
    jex::screen::install_console(&console);
    const char* defaults[4] = {nullptr, nullptr, nullptr, nullptr};
    jex::apply_config_lines(defaults);
    jex::analyzer::set_start_values();
    jex::analyzer::update_sample_period();
}

void BM_SaveCapture(benchmark::State& s) {
    set_up();
    for (auto _ : s) jex::analyzer::save_capture(capture_path().c_str());
    fs::remove(capture_path());
}
BENCHMARK(BM_SaveCapture)->Unit(benchmark::kMicrosecond);

void BM_SaveWithoutFsync(benchmark::State& s) {
    set_up();
    static jex::capture::CaptureImage image{};
    static jex::capture::FileBytes bytes;
    for (auto _ : s) {
        jex::capture::encode(image, bytes);
        auto result = jex::capture::write_file_safely(capture_path().c_str(), bytes.data(), bytes.size(), false);
        benchmark::DoNotOptimize(result);
    }
    fs::remove(capture_path());
}
BENCHMARK(BM_SaveWithoutFsync)->Unit(benchmark::kMicrosecond);

void BM_LoadCapture(benchmark::State& s) {
    set_up();
    jex::analyzer::save_capture(capture_path().c_str());
    for (auto _ : s) {
        jex::analyzer::load_capture(capture_path().c_str());
        benchmark::DoNotOptimize(jex::analyzer::state.samples[8190]);
    }
    fs::remove(capture_path());
}
BENCHMARK(BM_LoadCapture)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
