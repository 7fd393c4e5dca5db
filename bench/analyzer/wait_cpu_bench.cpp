// The processor time an acquisition's wait takes while no trigger comes, as a share of the time
// on the wall: the hardware build's bus where the ports were refused (every read 0xFF: recording
// and triggered for ever) and the programs' simulated board with a trigger that never fires.
// Each run waits two seconds, then Esc ends it (the read-back after it is in the figure too). "cpu_share" is the figure to read.
#include <chrono>
#include <ctime>

#include <benchmark/benchmark.h>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/analyzer_state.h"
#include "board/board_config.h"
#include "board/port_bus.h"
#include "board/registers.h"
#include "console/console_backend.h"
#include "console/key_codes.h"
#include "platform/simboard/simboard.h"
#include "startup/paced_board.h"

namespace {

using namespace jex;

// A keyboard on which Esc comes after a fixed time on the wall.
class EscLater final : public screen::ConsoleBackend {
public:
    explicit EscLater(std::chrono::milliseconds after) : at_(std::chrono::steady_clock::now() + after) {}
    screen::TextScreen& screen() override { return screen_; }
    std::uint16_t read_key() override { return key::Esc; }
    bool key_waiting() override { return std::chrono::steady_clock::now() >= at_; }
    int enter_graphics(const graphics::Surface&) override { return -1; }
    void leave_graphics() override {}

private:
    screen::TextScreen screen_;
    std::chrono::steady_clock::time_point at_;
};

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void wait_two_seconds(benchmark::State& bench, ports::Bus& bus, std::uint16_t pattern, std::uint16_t mask) {
    double cpu = 0, wall = 0;
    for (auto _ : bench) {
        EscLater keyboard(std::chrono::seconds(2));
        screen::install_console(&keyboard);
        ports::install_bus(&bus);
        board_init();
        const double cpu_before = process_cpu_seconds();
        const auto wall_before = std::chrono::steady_clock::now();
        analyzer::acquire(pattern, mask, 7);
        cpu += process_cpu_seconds() - cpu_before;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        ports::install_bus(nullptr);
    }
    bench.counters["cpu_share"] = cpu / wall;
}

void set_up_analyzer() {
    const char* lines[4] = {nullptr, nullptr, nullptr, nullptr};
    apply_config_lines(lines);
    analyzer::set_start_values();
    set_trigger_duration_source(&analyzer::state.trigger_clocks);
}

void BM_WaitOnRefusedPorts(benchmark::State& bench) {
    set_up_analyzer();
    ports::FloatingBus floating;
    wait_two_seconds(bench, floating, 0x00FF, 0x00FF);
}
BENCHMARK(BM_WaitOnRefusedPorts)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_WaitOnSimulatedBoardWithoutTrigger(benchmark::State& bench) {
    set_up_analyzer();
    simboard::SimBoard board(board_config, board_ports);
    if (!board.inject({simboard::FaultKind::comparator_output_stuck, 0, 0})) bench.SkipWithError("no such fault");
    startup::PacedBoard paced(board);
    wait_two_seconds(bench, paced, 0x00FF, 0x00FE);
}
BENCHMARK(BM_WaitOnSimulatedBoardWithoutTrigger)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
