// The timing view's added keys, from the key to the new frame on the surface (the presenter's
// encoding of that frame is measured in graphics_bench), and the whole capture in one window.
#include <benchmark/benchmark.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/search/find_again.h"
#include "analyzer/timing/timing_scale.h"
#include "analyzer/timing/timing_view.h"
#include "analyzer/timing/timing_view_state.h"
#include "analyzer/views/sample_marker.h"
#include "board/board_config.h"
#include "console/key_codes.h"
#include "platform/graphics/graphics.h"
#include "platform/screen/script_backend.h"
#include "tests/support/fixtures.h"

namespace {

using namespace jex;

screen::ScriptBackend& console() {
    static screen::ScriptBackend backend;
    return backend;
}

// Every bit toggling on every sample: the most line work a window can hold.
void fill_toggling() {
    for (int i = 0; i < analyzer::kSampleCount; ++i)
        analyzer::state.samples[static_cast<std::size_t>(i)] = (i & 1) ? 0xFFFF : 0x0000;
}

// The view as it opens (16 channels, start-up ramp unless told otherwise), at a scale.
void prepare_view(int scale) {
    screen::install_console(&console());
    jex::testing::use_default_config();
    analyzer::set_start_values();
    analyzer::update_sample_period();
    analyzer::clear_marker();
    graphics::registerbgidriver(&graphics::cga_driver_image);
    int driver = graphics::kCgaDriver, mode = graphics::kCgaHighMode;
    graphics::initgraph(&driver, &mode, "");
    analyzer::timing = {3939, 4094, scale, -1, false};
    analyzer::show_window();
}

void BM_DrawWholeCaptureTogglingEveryBit(benchmark::State& st) {
    prepare_view(analyzer::kCoarsestScale);
    fill_toggling();
    for (auto _ : st) {
        analyzer::draw_timing_window(1);
        benchmark::DoNotOptimize(graphics::surface().bits().data());
    }
}
BENCHMARK(BM_DrawWholeCaptureTogglingEveryBit);

// Home, End, PgUp, PgDn and keypad 5 redraw the whole frame at the scale in force.
void BM_WindowKeyAtScale(benchmark::State& st) {
    prepare_view(static_cast<int>(st.range(0)));
    fill_toggling();
    for (auto _ : st) analyzer::show_window();
}
BENCHMARK(BM_WindowKeyAtScale)->DenseRange(analyzer::kFinestScale, analyzer::kCoarsestScale);

// One key per iteration; the keys alternate so the view returns to where it began.
void run_alternating(benchmark::State& st, KeyCode a, KeyCode b) {
    bool first = true;
    for (auto _ : st) {
        analyzer::act_on_added_key(first ? a : b);
        first = !first;
    }
}

void BM_ZoomKey(benchmark::State& st) {
    prepare_view(static_cast<int>(st.range(0)));
    fill_toggling();
    run_alternating(st, key::from_char('-'), key::from_char('+'));
}
BENCHMARK(BM_ZoomKey)->Arg(analyzer::kDefaultScale)->Arg(analyzer::kCoarsestScale - 1);

void BM_MarkerKey(benchmark::State& st) {
    prepare_view(analyzer::kDefaultScale);
    run_alternating(st, key::from_char('M'), key::from_char('M'));
}
BENCHMARK(BM_MarkerKey);

void BM_ChannelKey(benchmark::State& st) {
    prepare_view(analyzer::kDefaultScale);
    run_alternating(st, key::Down, key::Up);
}
BENCHMARK(BM_ChannelKey);

// Channel 0 of the ramp i / 2 changes every two samples (the cursor moves in the window);
// channel 10 every 2048 (from the second key on, the window follows the cursor).
void BM_EdgeKey(benchmark::State& st) {
    prepare_view(analyzer::kDefaultScale);
    analyzer::timing.channel = static_cast<int>(st.range(0));
    run_alternating(st, key::from_char(']'), key::from_char('['));
}
BENCHMARK(BM_EdgeKey)->Arg(0)->Arg(10);

// Bit 0 set: the ramp i / 2 has it on 4094 and 4095, so N and B find a match each time and
// the window is drawn again around it, as after a search.
void BM_FindAgainKey(benchmark::State& st) {
    prepare_view(analyzer::kDefaultScale);
    analyzer::remember_search(0xFFFF, 0xFFFE);
    run_alternating(st, key::from_char('N'), key::from_char('B'));
}
BENCHMARK(BM_FindAgainKey);

void BM_HelpKeyAndBack(benchmark::State& st) {
    prepare_view(analyzer::kDefaultScale);
    for (auto _ : st) {
        console().push_key(key::from_char('x'));
        analyzer::act_on_added_key(key::F1);
    }
}
BENCHMARK(BM_HelpKeyAndBack);

} // namespace

BENCHMARK_MAIN();
