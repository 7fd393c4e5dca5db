// jexcap import of session files, run as a user runs it (the built program, one child process an
// iteration): wall time and peak memory (max RSS), beside sigrok-cli converting the same file
// (-O binary). The large session holds JEXCAP_BENCH_SESSION_MB megabytes of unpacked samples
// (default 1024), 16 probes at 24 MHz in chunks of 64 MiB, written once into the temporary
// directory and removed afterwards. The small ones are under 1 MB: one level for 900 MiB, and
// one whose 10,000 chunks all point at one stored stream. JEXCAP_BENCH_KEEP=1 keeps the files.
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

#ifdef JEXCAP_HAVE_LIBZIP
#include <zip.h>

#include "bench/whole_process.h"
#include "tests/jexcap/session_fixtures.h"

namespace {

namespace fs = std::filesystem;

std::string scratch(const std::string& name) { return (fs::temp_directory_path() / ("jexcap_bench_" + name)).string(); }

constexpr std::size_t kChunk = 64u << 20;

// Logic traffic: a counter, a serial line of changing bytes and slow bits, 16 channels that
// change every fourth sample; deflated it packs about 110 to 1.
std::string chunk_of_samples() {
    std::string data(kChunk, '\0');
    std::uint32_t state = 7, byte = 0;
    for (std::size_t i = 0; i < kChunk / 2; ++i) {
        if (i % 208 == 0) state = state * 1103515245u + 12345u, byte = state >> 24; // 115200 baud at 24 MHz
        const unsigned bit = (i % 2080) / 208;
        const unsigned tx = bit == 0 ? 0 : bit == 9 ? 1 : (byte >> (bit - 1)) & 1;
        const unsigned word = ((i >> 2) & 0xF) | (tx << 4) | (((i >> 14) & 0x7F) << 9);
        data[2 * i] = static_cast<char>(word & 0xFF);
        data[2 * i + 1] = static_cast<char>(word >> 8);
    }
    return data;
}

// A session of `chunks` copies of one chunk, deflated at level `level`.
void write_session(const std::string& path, const std::string& metadata, const std::string& chunk, int chunks, int level) {
    int code = 0;
    fs::remove(path);
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    zip_file_add(archive, "version", zip_source_buffer(archive, "2", 1, 0), 0);
    zip_file_add(archive, "metadata", zip_source_buffer(archive, metadata.data(), metadata.size(), 0), 0);
    for (int n = 1; n <= chunks; ++n) {
        const std::string name = "logic-1-" + std::to_string(n);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), zip_source_buffer(archive, chunk.data(), chunk.size(), 0), 0);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level));
    }
    zip_close(archive);
}

const std::string kMetadata16 = "[global]\nsigrok version=0.5.2\n\n[device 1]\ncapturefile=logic-1\ntotal probes=16\n"
                                "samplerate=24 MHz\nunitsize=2\nprobe1=D0\nprobe5=TX\n";

struct Session {
    std::string path;
    std::uint64_t samples;
};

const Session& large_session() {
    static const Session session = [] {
        const char* mb = std::getenv("JEXCAP_BENCH_SESSION_MB");
        const int chunks = std::max(1, static_cast<int>((mb ? std::atol(mb) : 1024) / 64));
        Session s{scratch("large.sr"), static_cast<std::uint64_t>(chunks) * kChunk / 2};
        write_session(s.path, kMetadata16, chunk_of_samples(), chunks, 6);
        return s;
    }();
    return session;
}

// 900 MiB of one level: under 1 MB packed.
const Session& deep_session() {
    static const Session session = [] {
        Session s{scratch("deep.sr"), 900ull << 20};
        write_session(s.path, "[device 1]\ncapturefile=logic-1\ntotal probes=8\nsamplerate=24 MHz\nunitsize=1\n",
                      std::string(900u << 20, '\x01'), 1, 9);
        return s;
    }();
    return session;
}

const std::string& shared_session() {
    static const std::string path = [] {
        const std::string p = scratch("shared.sr");
        const std::string bytes = jexcap::testing::shared_chunks(10000, 64);
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

void run_benchmark(benchmark::State& state, const std::string& file, const std::vector<std::string>& args, int expected_status) {
    long rss = 0;
    int status = 0;
    for (auto _ : state) {
        state.SetIterationTime(jex::bench::run_child(args, rss, status));
        if (status != expected_status) state.SkipWithError("the command did not end as expected");
    }
    state.counters["max_rss_MiB"] = static_cast<double>(rss) / 1024.0;
    state.counters["file_MiB"] = static_cast<double>(fs::file_size(file)) / (1 << 20);
}

std::string period_spanning(std::uint64_t samples) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(samples) / 24.0 / 8192.0); // 24 MHz
    return text;
}

// The default import: the first 8192 samples, then reading stops.
void BM_ImportLargeSession(benchmark::State& state) {
    const Session& s = large_session();
    run_benchmark(state, s.path, {JEXCAP_BINARY, "import", s.path, "-o", scratch("large.cap")}, 0);
}

// 8192 samples spread over the whole session: every chunk is unpacked.
void BM_ImportLargeSessionWholeSpan(benchmark::State& state) {
    const Session& s = large_session();
    run_benchmark(state, s.path,
                  {JEXCAP_BINARY, "import", s.path, "-o", scratch("large.cap"), "--period", period_spanning(s.samples)}, 0);
}

void BM_SigrokCliLargeSessionToBinary(benchmark::State& state) {
    if (std::system("command -v sigrok-cli >/dev/null 2>&1") != 0) {
        state.SkipWithError("sigrok-cli is not installed");
        return;
    }
    const Session& s = large_session();
    run_benchmark(state, s.path, {"sigrok-cli", "-i", s.path, "-O", "binary", "-o", "/dev/null"}, 0);
}

// Under 1 MB: the first samples, the furthest a request may reach within the unpack limit
// (250 MiB), and the whole span, which is refused before anything is unpacked.
void BM_SmallDeepSession(benchmark::State& state) {
    const Session& s = deep_session();
    const std::uint64_t reach[] = {0, 250ull << 20, s.samples};
    std::vector<std::string> args = {JEXCAP_BINARY, "import", s.path, "-o", scratch("deep.cap")};
    if (state.range(0) > 0) args.insert(args.end(), {"--period", period_spanning(reach[state.range(0)])});
    run_benchmark(state, s.path, args, state.range(0) == 2 ? 1 : 0);
}

// Under 1 MB, 10,000 chunks on one stored stream: refused at once.
void BM_SmallSharedChunksSession(benchmark::State& state) {
    run_benchmark(state, shared_session(), {JEXCAP_BINARY, "import", shared_session(), "-o", scratch("shared.cap")}, 1);
}

BENCHMARK(BM_ImportLargeSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportLargeSessionWholeSpan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SigrokCliLargeSessionToBinary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SmallDeepSession)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SmallSharedChunksSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

#endif

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef JEXCAP_HAVE_LIBZIP
    if (std::getenv("JEXCAP_BENCH_KEEP")) return 0; // the files stay in the temporary directory for a look
    for (const char* name : {"large.sr", "deep.sr", "shared.sr", "large.cap", "deep.cap", "shared.cap"}) fs::remove(scratch(name));
#endif
    return 0;
}
