// Timing view drawing and presenter encoding of one frame, on the start-up ramp.
#include <benchmark/benchmark.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/timing/timing_view.h"
#include "bench/graphics/timing_frame.h"
#include "board/board_config.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/presenters.h"
#include "platform/screen/script_backend.h"
#include "tests/support/fixtures.h"

namespace {

using namespace jex;

void prepare_frame() {
    static screen::ScriptBackend console;
    screen::install_console(&console);
    bench::open_timing_frame();
}

void BM_DrawTimingWindow(benchmark::State& st) {
    prepare_frame();
    for (auto _ : st) {
        analyzer::draw_timing_window(3939);
        benchmark::DoNotOptimize(graphics::surface().bits().data());
    }
}
BENCHMARK(BM_DrawTimingWindow);

// Erase, move, draw with readout: what Left or Right costs before the frame is presented.
void BM_CursorStep(benchmark::State& st) {
    prepare_frame();
    bench::CursorWalk walk;
    for (auto _ : st) walk.next();
}
BENCHMARK(BM_CursorStep);

void BM_EncodeKitty(benchmark::State& st) {
    prepare_frame();
    graphics::TerminalCaps caps;
    caps.kitty = true;
    caps.cell_width = static_cast<int>(st.range(0));
    caps.cell_height = static_cast<int>(st.range(1));
    std::size_t bytes = 0;
    for (auto _ : st) bytes = graphics::encode_kitty(graphics::surface(), caps).size();
    st.counters["bytes"] = static_cast<double>(bytes);
}
// The whole frame, as sent on entering and after a new window of samples.
BENCHMARK(BM_EncodeKitty)->Args({8, 16})->Args({16, 32})->Args({7, 15});

void BM_EncodeSixel(benchmark::State& st) {
    prepare_frame();
    graphics::TerminalCaps caps;
    caps.sixel = true;
    caps.cell_width = static_cast<int>(st.range(0));
    caps.cell_height = static_cast<int>(st.range(1));
    std::size_t bytes = 0;
    for (auto _ : st) bytes = graphics::encode_sixel(graphics::surface(), caps).size();
    st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeSixel)->Args({6, 13})->Args({10, 20})->Args({20, 40});

void BM_RenderBraille(benchmark::State& st) {
    prepare_frame();
    graphics::CellGrid cells;
    for (auto _ : st) {
        graphics::render_braille(graphics::surface(), 80, 25, cells);
        benchmark::DoNotOptimize(cells.cells.data());
    }
    // As UTF-8 text, before any cursor movement the terminal backend adds.
    std::size_t bytes = 0;
    for (char32_t c : cells.cells) bytes += c < 0x80 ? 1 : 3;
    st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderBraille);

} // namespace

BENCHMARK_MAIN();
