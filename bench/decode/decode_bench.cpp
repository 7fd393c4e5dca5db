// Decoding a full capture of the simulated board: the library's start-up on the first call (in
// a fresh child process each time), later calls in-process, and jexcap decode as a whole
// process beside sigrok-cli on the session export of the same capture.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "analyzer/capture/capture_format.h"
#include "platform/decode/decode.h"
#include "platform/simboard/simboard.h"

namespace {

namespace fs = std::filesystem;

constexpr double kRate = 5e6; // 40 MHz / 8: the clock that resolves all three buses
constexpr const char* kUart = "uart:rx=D4:baudrate=115200:format=ascii";

const jex::capture::CaptureImage& capture() {
    static const jex::capture::CaptureImage image = [] {
        jex::capture::CaptureImage im{};
        im.oscillator_mhz = 40.0f;
        im.clock_code = 5;
        im.first_valid = 0;
        im.last_valid = 8191;
        for (std::size_t i = 0; i < 8192; ++i) im.samples[i] = jex::simboard::signal_inputs(i * 200, 16);
        return im;
    }();
    return image;
}

jex::decode::DecodeResult decode_capture(const char* stack, const char* filter) {
    return jex::decode::decode(stack, filter, capture().samples, 0, 8191, 16, kRate);
}

// The first decode of a process, library start included, timed in a child; registered first
// so that the parent has not started the library when it forks.
void BM_FirstDecodeWithStartUp(benchmark::State& s) {
    capture();
    for (auto _ : s) {
        int fds[2];
        if (pipe(fds) != 0) return s.SkipWithError("pipe");
        const pid_t child = fork();
        if (child == 0) {
            const auto start = std::chrono::steady_clock::now();
            const bool ok = decode_capture(kUart, "").error.empty();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double report = ok ? seconds : -1.0;
            (void)!write(fds[1], &report, sizeof report);
            _exit(0);
        }
        double seconds = -1.0;
        (void)!read(fds[0], &seconds, sizeof seconds);
        close(fds[0]);
        close(fds[1]);
        waitpid(child, nullptr, 0);
        if (seconds < 0) return s.SkipWithError("decode failed");
        s.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FirstDecodeWithStartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void decode_in_process(benchmark::State& s, const char* stack, const char* filter) {
    decode_capture(stack, filter); // the library starts outside the timing
    std::size_t count = 0;
    for (auto _ : s) count = decode_capture(stack, filter).annotations.size();
    s.counters["annotations"] = static_cast<double>(count);
}
void BM_DecodeUart(benchmark::State& s) { decode_in_process(s, kUart, ""); }
void BM_DecodeSpi(benchmark::State& s) { decode_in_process(s, "spi:clk=D5:mosi=D6:cs=D7", ""); }
void BM_DecodeI2c(benchmark::State& s) { decode_in_process(s, "i2c:scl=D8:sda=D9", ""); }
BENCHMARK(BM_DecodeUart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeI2c)->Unit(benchmark::kMillisecond);

const std::string& files() {
    static const std::string base = [] {
        // In the temporary folder: a benchmark run leaves nothing where it was started.
        const std::string b = (fs::temp_directory_path() / "jexlogic_decode_bench").string();
        static jex::capture::FileBytes bytes;
        jex::capture::encode(capture(), bytes);
        jex::capture::write_file_safely((b + ".cap").c_str(), bytes.data(), bytes.size(), false);
        const std::string exporting = std::string(JEXCAP_BINARY) + " export " + b + ".cap -o " + b + ".sr";
        if (std::system(exporting.c_str()) != 0) std::fprintf(stderr, "decode_bench: export failed\n");
        return b;
    }();
    return base;
}

void run_process(benchmark::State& s, const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return s.SkipWithError(command.c_str());
    for (auto _ : s) benchmark::DoNotOptimize(std::system((command + " >/dev/null 2>&1").c_str()));
}

const std::string kStackArgs = std::string(" -P ") + kUart + " -A uart=rx-data";
void BM_JexcapDecodeProcess(benchmark::State& s) {
    run_process(s, std::string(JEXCAP_BINARY) + " decode " + files() + ".cap" + kStackArgs);
}
void BM_SigrokCliProcess(benchmark::State& s) { run_process(s, "sigrok-cli -i " + files() + ".sr" + kStackArgs); }
BENCHMARK(BM_JexcapDecodeProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SigrokCliProcess)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
