// Acquisitions from the device library's demo driver, as F4 runs them (screen texts, the wait,
// the read-back), with a trigger that comes at once. Beside the whole time, the two parts the
// analyzer cannot make shorter, from the same acquisitions: the driver's start (from asking for
// the recording to the library running the device) and the arrival of the samples (from then
// to the packet that completed the recording). The demo sends what it has every 100 ms, so the
// arrival is about 0.1 s whatever the rate; the samples' own span (4102 samples) is beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/acquire/source_setup.h"
#include "analyzer/analyzer_state.h"
#include "board/board_config.h"
#include "board/registers.h"
#include "board/sample_source.h"
#include "platform/screen/script_backend.h"
#include "platform/sigrok/sigrok.h"

namespace {

using namespace jex;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::uint64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
}

// range(0): the sample rate in Hz, set through the oscillator (code 7 = oscillator / 2).
void BM_DemoAcquisitionImmediateTrigger(benchmark::State& bench) {
    const double rate = static_cast<double>(bench.range(0));
    const char* lines[4] = {nullptr, nullptr, nullptr, nullptr};
    apply_config_lines(lines);
    board_config.oscillator_mhz = static_cast<float>(2.0 * rate / 1e6);
    screen::ScriptBackend console;
    screen::install_console(&console);
    analyzer::set_start_values();
    set_trigger_duration_source(&analyzer::state.trigger_clocks);
    std::unique_ptr<SampleSource> device = sigrok::device_source("demo", board_config.oscillator_mhz, 16);
    install_sample_source(device.get());
    analyzer::prepare_source();
    std::vector<double> total, start, arrival;
    for (auto _ : bench) {
        console.screen().clear();
        const std::uint64_t begin = now_ns();
        analyzer::acquire(0x00FF, 0x00FF, 7);
        const std::uint64_t end = now_ns();
        const sigrok::RecordingTimes times = sigrok::last_recording_times(*device);
        if (times.complete == 0) {
            bench.SkipWithError("the demo did not complete a recording");
            break;
        }
        bench.SetIterationTime(static_cast<double>(end - begin) / 1e9);
        total.push_back(static_cast<double>(end - begin) / 1e6);
        start.push_back(static_cast<double>(times.started - times.armed) / 1e6);
        arrival.push_back(static_cast<double>(times.complete - times.started) / 1e6);
    }
    install_sample_source(nullptr);
    const double parts = median(start) + median(arrival);
    bench.counters["acquire_ms"] = median(total);
    bench.counters["driver_start_ms"] = median(start);
    bench.counters["arrival_ms"] = median(arrival);
    bench.counters["samples_span_ms"] = (5 + 1 + 4096) / rate * 1e3;
    bench.counters["ratio"] = parts > 0 ? median(total) / parts : 0.0;
}
BENCHMARK(BM_DemoAcquisitionImmediateTrigger)
    ->Arg(1'000'000)
    ->Arg(20'000'000)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
