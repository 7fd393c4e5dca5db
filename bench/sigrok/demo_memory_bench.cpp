// The analyzer's memory while the demo driver streams for 10 s with a trigger that never comes
// (incremental counts never hold one value for two clocks), at 1 MHz and at 100 MHz: the built
// program on a pty, its resident set read from /proc when the 10 s are up. The recording keeps
// 8192 words whatever the rate, so both should be the same. Beside it, the processor time the
// program took in those 10 s: at 1 MHz the wait sleeps; at 100 MHz the demo, which generates its
// samples in the program itself, and the recording share about one core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "tests/e2e/vterm_harness.h"
#include "tests/support/fixtures.h"

namespace {

using namespace std::chrono_literals;

long status_kb(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// utime + stime in seconds.
double cpu_seconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip; // state .. cmajflt
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Streamed {
    long rss_kb = -1, peak_kb = -1;
    double cpu_percent = 0;
    bool ok = false;
    std::string screen; // where it went wrong
};

Streamed stream_for_ten_seconds(double rate_mhz) {
    jex::testing::ScratchDir scratch;
    scratch.write_file("JEXLOGIC.CFG", "390\n1\n" + std::to_string(2 * rate_mhz) + "\n8\n");
    jex::e2e::LaunchOptions options;
    options.program = JEX_ANALYZER_PATH;
    options.args = {"--driver", "demo:pattern=incremental"};
    options.directory = scratch.path().string();
    options.capture_raw = true;
    jex::e2e::TerminalSession term(options);
    const std::string indent(24, ' ');
    Streamed result;
    result.screen = term.text();
    if (!term.wait_for_row(16, indent + "F10 - exit")) return result;
    term.function_key(1);
    term.type("01010101\r");
    term.function_key(2);
    if (!term.wait_for_row(7, indent + "F2  - trigger valid for 2 clock(s)")) return result;
    term.function_key(4);
    if (!term.wait_for_text("ACQUIRING DATA with TRIGGER - 0101 0101")) return result;
    const double cpu_before = cpu_seconds(term.pid());
    term.pump_for(10s);
    result.cpu_percent = (cpu_seconds(term.pid()) - cpu_before) * 10.0;
    result.rss_kb = status_kb(term.pid(), "VmRSS");
    result.peak_kb = status_kb(term.pid(), "VmHWM");
    term.key(VTERM_KEY_ESCAPE);
    result.ok = term.wait_until(
        [&] {
            return jex::e2e::occurrences(term.raw_output(), "ACQUISITION COMPLETE LOADING DATA") == 1 &&
                   term.row(16) == indent + "F10 - exit";
        },
        5s);
    result.screen = term.text();
    term.function_key(10);
    result.ok = result.ok && term.wait_exit() == 0;
    return result;
}

void BM_DemoStreamingMemory(benchmark::State& bench) {
    for (auto _ : bench) {
        const Streamed slow = stream_for_ten_seconds(1.0);
        const Streamed fast = stream_for_ten_seconds(100.0);
        if (!slow.ok || !fast.ok) {
            const std::string screen = !slow.ok ? slow.screen : fast.screen;
            std::fprintf(stderr, "the analyzer did not stream and end as expected (%s):\n%s", !slow.ok ? "1 MHz" : "100 MHz", screen.c_str());
            bench.SkipWithError("the analyzer did not stream and end as expected");
            return;
        }
        bench.counters["rss_1MHz_kB"] = static_cast<double>(slow.rss_kb);
        bench.counters["rss_100MHz_kB"] = static_cast<double>(fast.rss_kb);
        bench.counters["peak_1MHz_kB"] = static_cast<double>(slow.peak_kb);
        bench.counters["peak_100MHz_kB"] = static_cast<double>(fast.peak_kb);
        bench.counters["rss_ratio"] = static_cast<double>(fast.rss_kb) / static_cast<double>(slow.rss_kb);
        bench.counters["cpu_1MHz_pct"] = slow.cpu_percent;
        bench.counters["cpu_100MHz_pct"] = fast.cpu_percent;
    }
}
BENCHMARK(BM_DemoStreamingMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
