// `jexcap plot` as a user runs it: a process of its own for each picture, so the plot module's
// start (opening it, its fonts) is paid every time. Wall time per picture of a 16-channel
// capture of the simulated board, as SVG and as PNG.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/support/fixtures.h"

extern char** environ;

namespace {

int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A capture with traffic on every channel, made through jexcap's own CSV import.
std::string make_capture(const std::filesystem::path& dir) {
    const std::string csv = (dir / "board.csv").string(), cap = (dir / "board.cap").string();
    std::FILE* f = std::fopen(csv.c_str(), "w");
    std::fprintf(f, "clock,time_us,hex,binary\n");
    for (int i = 0; i < 8192; ++i) {
        const unsigned v = (static_cast<unsigned>(i) * 2654435761u) >> 16 & 0xFFFF;
        std::fprintf(f, "%d,%.3f,%04x,", i - 4094, (i - 4094) * 0.8, v);
        for (int b = 15; b >= 0; --b) std::fputc((v >> b) & 1 ? '1' : '0', f);
        std::fputc('\n', f);
    }
    std::fclose(f);
    return run({JEX_JEXCAP_PATH, "import", csv, "-o", cap}) == 0 ? cap : std::string();
}

void BM_PlotProcess(benchmark::State& state, const char* extension) {
    jex::testing::ScratchDir scratch;
    const std::string cap = make_capture(scratch.path());
    if (cap.empty()) return state.SkipWithError("no capture");
    const std::string out = (scratch.path() / (std::string("plot.") + extension)).string();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (run({JEX_JEXCAP_PATH, "plot", cap, "-o", out}) != 0) return state.SkipWithError("plot failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK_CAPTURE(BM_PlotProcess, svg, "svg")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(BM_PlotProcess, png, "png")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
