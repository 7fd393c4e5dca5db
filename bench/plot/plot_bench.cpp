// A whole 16-channel capture plotted at 1200 pixels, in process, as SVG and as PNG; the size of
// each picture is reported as the counter "bytes".
#include <array>
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/plot/plot.h"
#include "platform/simboard/simboard.h"

namespace {

enum Pattern { kEverySample, kCounter, kBoard };

// Every bit toggling on every sample; a binary counter (bit n toggles every 2^n samples, the
// most edges that stay apart at this width); the simulated board's inputs at 1.25 MHz.
const std::array<std::uint16_t, 8192>& samples(Pattern p) {
    static std::array<std::array<std::uint16_t, 8192>, 3> all = [] {
        std::array<std::array<std::uint16_t, 8192>, 3> a{};
        for (std::size_t i = 0; i < 8192; ++i) {
            a[kEverySample][i] = i % 2 ? 0xFFFF : 0x0000;
            a[kCounter][i] = static_cast<std::uint16_t>(i);
            a[kBoard][i] = jex::simboard::signal_inputs(i * 800, 16);
        }
        return a;
    }();
    return all[p];
}

void plot(benchmark::State& state, jex::plot::Format format) {
    jex::plot::PlotRequest request;
    request.samples = samples(static_cast<Pattern>(state.range(0)));
    request.first = 0;
    request.last = 8191;
    request.trigger_index = 4094;
    for (int c = 0; c < 16; ++c) request.channels.push_back(c);
    request.period_us = 0.8;
    request.width = 1200;
    request.title = "bench.cap";
    std::string out, error;
    for (auto _ : state) {
        if (!jex::plot::render(request, format, out, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

void BM_PlotSvg(benchmark::State& state) { plot(state, jex::plot::Format::svg); }
void BM_PlotPng(benchmark::State& state) { plot(state, jex::plot::Format::png); }
BENCHMARK(BM_PlotSvg)->Arg(kEverySample)->Arg(kCounter)->Arg(kBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotPng)->Arg(kEverySample)->Arg(kCounter)->Arg(kBoard)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
