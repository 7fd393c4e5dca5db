// The timing view's instrument keys end to end on the terminal backend, per presenter: what the
// key draws, the frame encoded and written. The worst case each key can meet: every bit of the
// capture toggling on every sample, a UART decoded on it (a box on every few samples), a channel
// chosen (its line measured on every step) and the marker far off. Run with CPU time as the
// measure; bytes is what one key sends.
#include <benchmark/benchmark.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/search/find_again.h"
#include "analyzer/timing/timing_scale.h"
#include "analyzer/timing/timing_view.h"
#include "analyzer/timing/timing_view_state.h"
#include "analyzer/views/channel_names.h"
#include "analyzer/views/decoded_rows.h"
#include "analyzer/views/sample_marker.h"
#include "bench/terminal/pty_harness.h"
#include "console/key_codes.h"
#include "platform/graphics/graphics.h"
#include "tests/support/fixtures.h"

namespace {

using namespace jex;

void fill_toggling() {
    for (int i = 0; i < analyzer::kSampleCount; ++i)
        analyzer::state.samples[static_cast<std::size_t>(i)] = (i & 1) ? 0xFFFF : 0x0000;
}

// The view open on the trigger with all of the above, its frame already on the terminal.
void open_view(bench::PtyTerminal& term) {
    screen::install_console(&term.backend());
    jex::testing::use_default_config();
    analyzer::set_start_values();
    analyzer::state.clock_code = 5; // 5 MHz: a sample rate the UART decoder takes
    analyzer::update_sample_period();
    analyzer::channel_names = {};
    fill_toggling();
    analyzer::decode_line("uart:rx=D4:baudrate=115200");
    analyzer::remember_search(0xFFFF, 0xFFFE); // bit 0 set: every other sample, begun on each
    analyzer::set_marker(7000);
    graphics::registerbgidriver(&graphics::cga_driver_image);
    int driver = graphics::kCgaDriver, mode = graphics::kCgaHighMode;
    graphics::initgraph(&driver, &mode, "");
    analyzer::timing = {3939, 4094, analyzer::kDefaultScale, 4, false};
    analyzer::show_window();
    term.backend().flush();
}

// Arguments: presenter (0 kitty, 1 sixel, 2 braille), cell width, cell height. The two keys
// alternate, so the view keeps coming back to where it began.
void BM_KeyPair(benchmark::State& st, KeyCode a, KeyCode b) {
    bench::PtyTerminal term(bench::caps_for(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)),
                                            static_cast<int>(st.range(2))));
    open_view(term);
    const bench::PtyTerminal::Mark from = term.mark();
    bool first = true;
    for (auto _ : st) {
        analyzer::act_on_added_key(first ? a : b);
        term.backend().flush();
        first = !first;
    }
    const bench::PtyTerminal::Mark to = term.mark();
    st.counters["bytes"] = static_cast<double>(to.bytes - from.bytes) / static_cast<double>(st.iterations());
    st.counters["boxes"] = analyzer::decoded_box_count();
    graphics::closegraph();
    analyzer::decode_line("");
}

void presenters(benchmark::internal::Benchmark* b) {
    b->ArgNames({"presenter", "cell_w", "cell_h"})
        ->Args({0, 8, 16})  // kitty, 640x400
        ->Args({1, 10, 20}) // sixel at scale 1
        ->Args({1, 6, 13})  // sixel shrunk: xterm's bitmap font, 480x300, texts drawn anew
        ->Args({1, 12, 24}) // sixel widened: 921x575
        ->Args({2, 0, 0}); // braille; CPU is this thread's, not the pty reader's
}

// T back to the trigger and G to the marker far off: a new window each.
BENCHMARK_CAPTURE(BM_KeyPair, T_G, key::from_char('T'), key::from_char('G'))->Apply(presenters);
// N and B: where the pattern begins, the window centred on it each time.
BENCHMARK_CAPTURE(BM_KeyPair, N_B, key::from_char('N'), key::from_char('B'))->Apply(presenters);
// F and R: every match, the same.
BENCHMARK_CAPTURE(BM_KeyPair, F_R, key::from_char('F'), key::from_char('R'))->Apply(presenters);
// > and <: the next and previous box.
BENCHMARK_CAPTURE(BM_KeyPair, next_previous_box, key::from_char('>'), key::from_char('<'))->Apply(presenters);
// C: the channel line between pulse and edge count.
BENCHMARK_CAPTURE(BM_KeyPair, C, key::from_char('C'), key::from_char('C'))->Apply(presenters);
// Down and Up: another channel, its label box and line.
BENCHMARK_CAPTURE(BM_KeyPair, Down_Up, key::Down, key::Up)->Apply(presenters);
// M: the marker moved to the cursor and back to... M on it removes it, M sets it again.
BENCHMARK_CAPTURE(BM_KeyPair, M, key::from_char('M'), key::from_char('M'))->Apply(presenters);

// The decode D runs (not a drawing: the decoder library's own time on the whole capture).
void BM_DecodeUartOnTogglingCapture(benchmark::State& st) {
    bench::PtyTerminal term(bench::caps_for(2, 0, 0));
    open_view(term);
    graphics::closegraph();
    for (auto _ : st) analyzer::decode_line("uart:rx=D4:baudrate=115200");
    st.counters["boxes"] = analyzer::decoded_box_count();
    analyzer::decode_line("");
}
BENCHMARK(BM_DecodeUartOnTogglingCapture)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
