// One cursor step of the timing view end to end on the terminal backend, per presenter: the
// view's XOR line and readout, the frame encoded and written to the terminal. Run with CPU
// time as the measure: what a key costs the machine. bytes is what one step sends.
#include <benchmark/benchmark.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/timing/timing_view.h"
#include "bench/graphics/scratch_terminal.h"
#include "bench/graphics/timing_frame.h"
#include "platform/graphics/graphics.h"

namespace {

using namespace jex;

// Arguments: presenter (0 kitty, 1 sixel, 2 braille), cell width, cell height.
void BM_CursorStepOnTerminal(benchmark::State& st) {
    bench::ScratchTerminal term(bench::caps_for(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)),
                                                static_cast<int>(st.range(2))));
    screen::install_console(term.backend.get());
    bench::open_timing_frame();
    term.backend->flush();
    term.take();
    bench::CursorWalk walk;
    double bytes = 0;
    for (auto _ : st) {
        walk.next();
        term.backend->flush();
        bytes += static_cast<double>(term.take());
    }
    st.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
    graphics::closegraph();
}
BENCHMARK(BM_CursorStepOnTerminal)
    ->ArgNames({"presenter", "cell_w", "cell_h"})
    ->Args({0, 8, 16})   // kitty, 640x400
    ->Args({0, 16, 32})  // kitty, 1280x800
    ->Args({1, 10, 20})  // sixel at scale 1
    ->Args({1, 6, 13})   // sixel resampled down: xterm's bitmap font, 480x300
    ->Args({1, 13, 27})  // sixel resampled up: a large font, 1036x647
    ->Args({2, 0, 0})    // braille
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
