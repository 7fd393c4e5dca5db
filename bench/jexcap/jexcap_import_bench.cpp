// jexcap import of large generated VCDs, run as a user runs it (the built program, one child
// process an iteration): wall time and peak memory (max RSS), beside sigrok-cli reading the
// same file (-I vcd -O binary). The dump is JEXCAP_BENCH_MB megabytes (default 256; 1024 for
// the 1 GB figures), generated once into the temporary directory and removed afterwards; beside
// it, dumps under 1 MB that cost the most a byte.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/whole_process.h"
#include "tests/jexcap/generated_vcd.h"

namespace {

namespace fs = std::filesystem;
using jexcap::testing::GeneratedVcd;

struct Dump {
    std::string path;
    std::string period;
};

std::string scratch(const std::string& name) { return (fs::temp_directory_path() / ("jexcap_bench_" + name)).string(); }

// A dump of `steps` steps after a header of `signals` signals.
Dump make_dump(const std::string& name, int signals, std::size_t steps) {
    Dump dump{scratch(name), ""};
    const int fd = ::open(dump.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    GeneratedVcd writer(fd);
    writer.header(signals);
    writer.changes(steps);
    ::close(fd);
    char period[32];
    std::snprintf(period, sizeof period, "%.9g", GeneratedVcd::period_us(steps));
    dump.period = period;
    return dump;
}

const Dump& large_dump() {
    static const Dump dump = [] {
        const char* mb = std::getenv("JEXCAP_BENCH_MB");
        const std::size_t bytes = static_cast<std::size_t>(mb ? std::atol(mb) : 256) << 20;
        return make_dump("large.vcd", 16, bytes / GeneratedVcd::kStepBytes);
    }();
    return dump;
}

void run_benchmark(benchmark::State& state, const Dump& dump, const std::vector<std::string>& args) {
    long rss = 0;
    int status = 0;
    for (auto _ : state) {
        state.SetIterationTime(jex::bench::run_child(args, rss, status));
        if (status != 0) state.SkipWithError("the command failed");
    }
    state.counters["max_rss_MiB"] = static_cast<double>(rss) / 1024.0;
    state.counters["input_MiB"] = static_cast<double>(fs::file_size(dump.path)) / (1 << 20);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(dump.path)));
}

void BM_ImportLargeVcd(benchmark::State& state) {
    const Dump& dump = large_dump();
    run_benchmark(state, dump, {JEXCAP_BINARY, "import", dump.path, "-o", scratch("large.cap"), "--period", dump.period});
    fs::remove(scratch("large.cap"));
}

void BM_SigrokCliLargeVcdToBinary(benchmark::State& state) {
    if (std::system("command -v sigrok-cli >/dev/null 2>&1") != 0) {
        state.SkipWithError("sigrok-cli is not installed");
        return;
    }
    const Dump& dump = large_dump();
    run_benchmark(state, dump, {"sigrok-cli", "-I", "vcd", "-i", dump.path, "-O", "binary", "-o", "/dev/null"});
}

// Declarations cost the same each, however many: 1,000,000 $var lines.
void BM_ImportManySignals(benchmark::State& state) {
    static const Dump dump = make_dump("signals.vcd", static_cast<int>(state.range(0)), 1000);
    run_benchmark(state, dump, {JEXCAP_BINARY, "import", dump.path, "-o", scratch("signals.cap"), "--period", dump.period});
    fs::remove(scratch("signals.cap"));
}

// Dumps under 1 MB built to cost the most a byte: a timestamp every three bytes, a vector a
// megabit wide, and declarations of identifiers 1 KiB long.
const Dump& small_dump(int kind) {
    static Dump dumps[3];
    Dump& dump = dumps[kind];
    if (!dump.path.empty()) return dump;
    std::string text = "$timescale 1 ns $end\n$var wire 1 ! D0 $end\n$var wire 1048576 \" bus $end\n";
    if (kind == 2)
        for (int i = 0; text.size() < 900000; ++i) text += "$var wire 1 " + std::string(1000, 'x') + std::to_string(i) + " s $end\n";
    text += "$enddefinitions $end\n#0 1!\n";
    if (kind == 0)
        for (int t = 1; text.size() < 900000; ++t) text += "#" + std::to_string(t) + (t % 2 ? " 0!" : " 1!") + "\n";
    if (kind == 1) text += "b" + std::string(900000, '1') + " \"\n#10\n";
    text += "#999999999\n";
    dump = {scratch("small" + std::to_string(kind) + ".vcd"), "0.001"};
    const int fd = ::open(dump.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) dump.path.clear();
    ::close(fd);
    return dump;
}

void BM_ImportSmallCostlyVcd(benchmark::State& state) {
    const Dump& dump = small_dump(static_cast<int>(state.range(0)));
    run_benchmark(state, dump, {JEXCAP_BINARY, "import", dump.path, "-o", scratch("small.cap"), "--period", dump.period});
    fs::remove(scratch("small.cap"));
}

BENCHMARK(BM_ImportSmallCostlyVcd)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportLargeVcd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SigrokCliLargeVcdToBinary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportManySignals)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove(scratch("large.vcd"));
    fs::remove(scratch("signals.vcd"));
    for (const char* name : {"small0.vcd", "small1.vcd", "small2.vcd"}) fs::remove(scratch(name));
    return 0;
}
