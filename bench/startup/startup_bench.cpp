// Start-up costs, each whole process as a user runs it:
// - `jexcap info` of a capture and /bin/true, run alternately so that both see the same machine;
//   the ratio of their medians is the figure (the libraries a command does not use are not
//   loaded: decode, plot and session files open their modules on first use);
// - the analyzer's resident memory at the main menu, and after D in the listing has opened the
//   decode module.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analyzer/capture/capture_format.h"
#include "bench/whole_process.h"
#include "tests/e2e/vterm_harness.h"
#include "tests/support/fixtures.h"


namespace {

using jex::bench::median;
using jex::bench::run_process_us;

void BM_JexcapInfoBesideTrue(benchmark::State& state) {
    const std::string capture = (std::filesystem::temp_directory_path() / "startup_bench.cap").string();
    {
        static jex::capture::CaptureImage image{40.0f, 7, 0xFF, 0xFF, 1, 0, 8190, {}};
        static jex::capture::FileBytes bytes;
        jex::capture::encode(image, bytes);
        std::ofstream(capture, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::vector<double> info, truth;
    for (auto _ : state) {
        truth.push_back(run_process_us({"/bin/true"}));
        info.push_back(run_process_us({JEXCAP_BINARY, "info", capture}));
    }
    std::filesystem::remove(capture);
    state.counters["true_us"] = median(truth);
    state.counters["info_us"] = median(info);
    state.counters["ratio"] = median(info) / median(truth);
}
BENCHMARK(BM_JexcapInfoBesideTrue)->Iterations(400)->Unit(benchmark::kMillisecond);

long status_kb(int pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

void BM_AnalyzerResidentMemory(benchmark::State& state) {
    long menu_kb = -1, decode_kb = -1;
    for (auto _ : state) {
        jex::testing::ScratchDir scratch;
        jex::e2e::LaunchOptions options;
        options.program = JEX_ANALYZER_PATH;
        options.directory = scratch.path().string();
        jex::e2e::TerminalSession term(options);
        const std::string exit_row = std::string(24, ' ') + "F10 - exit";
        if (!term.wait_for_text("PRESS ANY KEY")) break;
        term.type(" ");
        if (!term.wait_for_row(16, exit_row)) break;
        menu_kb = status_kb(term.pid(), "VmRSS:");
        term.function_key(5);
        term.type("D");
        if (!term.wait_for_text("DECODE:")) break;
        decode_kb = status_kb(term.pid(), "VmRSS:");
        term.key(VTERM_KEY_ESCAPE);
        term.key(VTERM_KEY_ESCAPE);
        term.function_key(10);
        term.wait_exit();
    }
    state.counters["menu_rss_kB"] = static_cast<double>(menu_kb);
    state.counters["decode_prompt_rss_kB"] = static_cast<double>(decode_kb);
}
BENCHMARK(BM_AnalyzerResidentMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
