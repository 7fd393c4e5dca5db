// Simulated board throughput: bus accesses with the clock stopped and with the 20 MHz clock
// recording, and the acquisition's 8192-word read-back through the register primitives.
#include <benchmark/benchmark.h>

#include "board/board_config.h"
#include "board/registers.h"
#include "board/port_bus.h"
#include "platform/simboard/simboard.h"

namespace {

using jex::simboard::SimBoard;

struct Installed {
    SimBoard board;
    explicit Installed(float mhz) : board(config(mhz), ports()) {
        jex::ports::install_bus(&board);
        jex::board_ports = ports();
        jex::board_init();
    }
    ~Installed() { jex::ports::install_bus(nullptr); }
    static jex::BoardConfig config(float mhz) { return {0x390, 1, mhz, 16}; }
    static jex::BoardPorts ports() { return {0x390, 0x391, 0x392, 0x393}; }
};

void reset_board() {
    jex::set_clock_select(0);
    jex::assert_reset();
    jex::pulse_self_clock();
    jex::release_reset();
}

// Status reads (five accesses each) on a board standing still.
void BM_AccessClockStopped(benchmark::State& state) {
    Installed sim(40.0f);
    reset_board();
    for (auto _ : state)
        benchmark::DoNotOptimize(jex::read_address());
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_AccessClockStopped);

// The same reads while the oscillator / 2 records the inputs; the trigger never fires
// (SCLK and CS# are never high together), so the board records for ever.
void BM_AccessRecording20MHz(benchmark::State& state) {
    Installed sim(40.0f);
    jex::assert_reset();
    jex::set_clock_select(0);
    jex::pulse_self_clock();
    jex::load_trigger(0xFF, 0x00);
    jex::enable_write();
    jex::set_clock_select(7);
    jex::release_reset();
    for (auto _ : state)
        benchmark::DoNotOptimize(jex::read_address());
    state.SetItemsProcessed(state.iterations() * 5);
    state.counters["clocks_per_access"] = 20;
}
BENCHMARK(BM_AccessRecording20MHz);

// One full read-back: 8192 x read_address, self_clock_low, read_data, self_clock_high.
void BM_ReadBack8192(benchmark::State& state) {
    Installed sim(40.0f);
    std::uint16_t words[8192];
    for (auto _ : state) {
        jex::disable_write();
        jex::load_trigger(0x00, 0xFF);
        reset_board();
        for (int i = 0; i < 8192; ++i) {
            jex::read_address();
            jex::self_clock_low();
            words[i] = jex::read_data();
            jex::self_clock_high();
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetItemsProcessed(state.iterations() * 8192);
}
BENCHMARK(BM_ReadBack8192)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
