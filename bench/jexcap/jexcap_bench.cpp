// Export of a full capture of the simulated board's inputs: the whole command (read the capture,
// build the output, write it beside its target and rename), and the build alone.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "analyzer/capture/capture_format.h"
#include "jexcap/export/export_command.h"
#include "jexcap/export/exporters.h"
#include "platform/simboard/simboard.h"

namespace {

namespace fs = std::filesystem;

// The command benchmarks encode a capture image into a file in the current directory, export it
// again and again, then record the output's size and remove both files. The build benchmarks share
// one image held in memory and call an exporter directly, so the difference between the two is the
// cost of reading, decoding and writing.
jexcap::CaptureImage make_capture(bool worst_case) {
    jexcap::CaptureImage im{};
    im.oscillator_mhz = 40.0f;
    // Code 7 is oscillator / 2: 40 MHz gives 20 MHz, or 50 ns a sample, which the i * 50 below has
    // to match.
    im.clock_code = 7;
    im.first_valid = 0;
    im.last_valid = 8191;
    // The board's inputs at 20 MHz, or every channel toggling on every sample (the largest dump).
    for (std::size_t i = 0; i < 8192; ++i)
        im.samples[i] = worst_case ? static_cast<std::uint16_t>(i % 2 ? 0xFFFF : 0) : jex::simboard::signal_inputs(i * 50, 16);
    return im;
}

// Filled on the first call and kept, so later iterations don't pay for generating samples.
const jexcap::CaptureImage& board_capture() {
    static const jexcap::CaptureImage image = make_capture(false);
    return image;
}

std::string capture_file(bool worst_case) {
    std::string p = (fs::current_path() / (worst_case ? "jexcap_bench_worst.cap" : "jexcap_bench.cap")).string();
    static jex::capture::FileBytes bytes;
    jex::capture::encode(make_capture(worst_case), bytes);
    jex::capture::write_file_safely(p.c_str(), bytes.data(), bytes.size(), false);
    return p;
}

// Writing the input and removing the files stay outside the timed loop.
void export_command(benchmark::State& s, const char* format, const char* name, bool worst_case) {
    const std::string input = capture_file(worst_case);
    const std::string output = (fs::current_path() / name).string();
    // The output is left in place between iterations, so from the second on the export meets an
    // existing target.
    for (auto _ : s) benchmark::DoNotOptimize(jexcap::run_export(input, output, format, true, 16));
    // Must come before the removal; file_size throws when the file is missing.
    s.counters["bytes"] = static_cast<double>(fs::file_size(output));
    fs::remove(output);
    fs::remove(input);
}

void BM_ExportVcd(benchmark::State& s) { export_command(s, "vcd", "jexcap_bench.vcd", false); }
// Shares its output name with the benchmark above, which works because they run in turn and each
// removes its output.
void BM_ExportVcdWorstCase(benchmark::State& s) { export_command(s, "vcd", "jexcap_bench.vcd", true); }
void BM_ExportSession(benchmark::State& s) { export_command(s, "sr", "jexcap_bench.sr", false); }
void BM_ExportSessionWorstCase(benchmark::State& s) { export_command(s, "sr", "jexcap_bench.sr", true); }
BENCHMARK(BM_ExportVcd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportVcdWorstCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSession)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSessionWorstCase)->Unit(benchmark::kMillisecond);

template <bool (*Build)(const jexcap::CaptureImage&, const jexcap::ExportOptions&, std::string&, std::string&)>
void BM_Build(benchmark::State& s) {
    std::string out, error;
    for (auto _ : s) benchmark::DoNotOptimize(Build(board_capture(), {jexcap::whole_buffer(), 16}, out, error));
}
BENCHMARK(BM_Build<jexcap::export_vcd>)->Name("BM_BuildVcdOnly")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build<jexcap::export_session>)->Name("BM_BuildSessionOnly")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
