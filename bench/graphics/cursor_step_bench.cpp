// One cursor step of the timing view end to end on the terminal backend over a pty, per
// presenter: the view's XOR line and readout, the update encoded and written. CPU is the
// calling thread's (a thread of its own reads the terminal side): what a key costs the program.
// bytes and writes are what one step sends; whole_frame_bytes is what a step would send if the
// whole picture went again, the way sixel frames went before they were sent by changed cells.
#include <benchmark/benchmark.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/timing/timing_view.h"
#include "bench/graphics/timing_frame.h"
#include "bench/terminal/pty_harness.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/presenters.h"

namespace {

using namespace jex;

// Arguments: presenter (0 kitty, 1 sixel, 2 braille), cell width, cell height.
void BM_CursorStepOnTerminal(benchmark::State& st) {
    const graphics::TerminalCaps caps =
        bench::caps_for(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), static_cast<int>(st.range(2)));
    bench::PtyTerminal pty(caps);
    screen::install_console(&pty.backend());
    bench::open_timing_frame();
    pty.backend().flush();
    const bench::PtyTerminal::Mark from = pty.mark();
    bench::CursorWalk walk;
    for (auto _ : st) {
        walk.next();
        pty.backend().flush();
    }
    const bench::PtyTerminal::Mark to = pty.mark();
    const double steps = static_cast<double>(st.iterations());
    st.counters["bytes"] = static_cast<double>(to.bytes - from.bytes) / steps;
    st.counters["writes"] = static_cast<double>(to.writes - from.writes) / steps;
    if (caps.sixel) st.counters["whole_frame_bytes"] = static_cast<double>(graphics::encode_sixel(graphics::surface(), caps).size());
    if (caps.kitty) st.counters["whole_frame_bytes"] = static_cast<double>(graphics::encode_kitty(graphics::surface(), caps).size());
    graphics::closegraph();
    screen::install_console(nullptr);
}
BENCHMARK(BM_CursorStepOnTerminal)
    ->ArgNames({"presenter", "cell_w", "cell_h"})
    ->Args({0, 8, 16})   // kitty, 640x400
    ->Args({0, 16, 32})  // kitty, 1280x800
    ->Args({1, 10, 20})  // sixel at scale 1
    ->Args({1, 20, 40})  // sixel at scale 2
    ->Args({1, 6, 13})   // sixel resampled down: xterm's bitmap font, 480x300
    ->Args({1, 13, 27})  // sixel resampled up: a large font, 1036x647
    ->Args({2, 0, 0});   // braille

} // namespace

BENCHMARK_MAIN();
