// Text screen updates through the terminal backend on a pty, key by key as a user types: CPU of
// the calling thread per key (the program's part: drawing, the update, the write), bytes and
// write() calls per key. The limits beside them: the changed cells, the shortest sequence of the
// terminal's moves that reaches them, and the CPU of writing the update's bytes once.
#include <array>
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/listing/state_listing.h"
#include "analyzer/main_menu.h"
#include "bench/listing/listing_bench_setup.h"
#include "bench/terminal/pty_harness.h"
#include "board/board_config.h"
#include "console/key_codes.h"

namespace {

using jex::bench::PtyTerminal;
using jex::screen::TextScreen;

void start_state() {
    jex::board_config = {jex::config_defaults::port_base, jex::config_defaults::port_spacing,
                         jex::config_defaults::oscillator_mhz, jex::config_defaults::channel_count};
    jex::analyzer::set_start_values();
    jex::analyzer::update_sample_period();
}

void per_key(benchmark::State& state, const PtyTerminal::Mark& from, const PtyTerminal::Mark& to) {
    const double keys = static_cast<double>(state.iterations());
    state.counters["bytes_per_key"] = static_cast<double>(to.bytes - from.bytes) / keys;
    state.counters["writes_per_key"] = static_cast<double>(to.writes - from.writes) / keys;
}

// Between the menu and the terminal: each read_key shows what the last key led to, then sends
// F2 from the terminal side and reads it as the menu would.
class MenuKeys final : public jex::screen::ConsoleBackend {
public:
    MenuKeys(PtyTerminal& pty, benchmark::State& state) : pty_(pty), state_(state) {}
    TextScreen& screen() override { return pty_.backend().screen(); }
    bool key_waiting() override { return pty_.backend().key_waiting(); }
    int enter_graphics(const jex::graphics::Surface&) override { return -2; }
    void leave_graphics() override {}
    std::uint16_t read_key() override {
        pty_.backend().flush();
        if (!state_.KeepRunning()) return jex::key::F10;
        pty_.send("\033OQ"); // F2
        return pty_.backend().read_key();
    }

private:
    PtyTerminal& pty_;
    benchmark::State& state_;
};

void BM_MenuKey(benchmark::State& state) {
    start_state();
    PtyTerminal pty;
    MenuKeys keys(pty, state);
    jex::screen::install_console(&keys);
    const PtyTerminal::Mark from = pty.mark();
    jex::analyzer::main_menu();
    per_key(state, from, pty.mark());
    jex::screen::install_console(nullptr);
}
BENCHMARK(BM_MenuKey);

// ---- the listing's PgDn ----------------------------------------------------------------------

using Page = std::array<std::array<char, TextScreen::kColumns>, TextScreen::kRows>;

Page page_at(TextScreen& screen, std::int16_t top) {
    jex::analyzer::draw_state_page(top);
    Page page{};
    for (int r = 0; r < TextScreen::kRows; ++r)
        for (int c = 0; c < TextScreen::kColumns; ++c) page[r][c] = screen.cell(c, r);
    return page;
}

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The fewest bytes that bring the terminal from one page to the other with CUP (or CSI n C) to
// each run of changed cells, or the cells between written again, or a line feed from the row
// above: whichever is shortest for each gap.
int cheapest_bytes(const Page& from, const Page& to) {
    int bytes = 0, row = -1, column = -1;
    for (int r = 0; r < TextScreen::kRows; ++r) {
        for (int c = 0; c < TextScreen::kColumns; ++c) {
            if (from[r][c] == to[r][c]) continue;
            int reach = 4 + digits(r + 1) + digits(c + 1); // CSI r ; c H
            if (row == r) reach = std::min({reach, c - column, 3 + digits(c - column)});
            if (row == r - 1) reach = std::min(reach, 2 + c);
            bytes += reach + 1;
            row = r;
            column = c + 1;
        }
    }
    return bytes;
}

void BM_ListingPageDown(benchmark::State& state) {
    PtyTerminal pty;
    jex::screen::install_console(&pty.backend());
    jex::bench::set_listing_state();
    TextScreen& screen = pty.backend().screen();
    const Page first = page_at(screen, jex::bench::kPageTops[0]), second = page_at(screen, jex::bench::kPageTops[1]);
    int changed = 0;
    for (int r = 0; r < TextScreen::kRows; ++r)
        for (int c = 0; c < TextScreen::kColumns; ++c) changed += first[r][c] != second[r][c];
    pty.backend().flush();
    const PtyTerminal::Mark from = pty.mark();
    int step = 0;
    for (auto _ : state) {
        jex::analyzer::draw_state_page(jex::bench::kPageTops[step++ & 1]);
        pty.backend().flush();
    }
    per_key(state, from, pty.mark());
    state.counters["changed_cells"] = changed;
    state.counters["cheapest_bytes"] = cheapest_bytes(first, second);
    jex::screen::install_console(nullptr);
}
BENCHMARK(BM_ListingPageDown);

// The floor under the CPU per page: the page's bytes, as the backend sent them, in one write.
void BM_ListingPageDownBytesWrittenOnce(benchmark::State& state) {
    PtyTerminal pty;
    jex::screen::install_console(&pty.backend());
    jex::bench::set_listing_state();
    jex::analyzer::draw_state_page(jex::bench::kPageTops[0]);
    pty.backend().flush();
    pty.keep(true);
    jex::analyzer::draw_state_page(jex::bench::kPageTops[1]);
    pty.backend().flush();
    const std::string bytes = pty.kept();
    pty.keep(false);
    for (auto _ : state) benchmark::DoNotOptimize(::write(pty.program_fd(), bytes.data(), bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    jex::screen::install_console(nullptr);
}
BENCHMARK(BM_ListingPageDownBytesWrittenOnce);

// What a board-polling loop pays per key_waiting call with no key pressed.
void BM_KeyWaitingIdle(benchmark::State& state) {
    PtyTerminal pty;
    for (auto _ : state) benchmark::DoNotOptimize(pty.backend().key_waiting());
}
BENCHMARK(BM_KeyWaitingIdle);

// A lone Esc is told from the start of a sequence only by the time nothing follows it: the wall
// time from the byte to the key (target: under 50 ms).
void BM_LoneEscLatency(benchmark::State& state) {
    PtyTerminal pty;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        pty.send("\033");
        std::uint16_t k = pty.backend().read_key();
        auto stop = std::chrono::steady_clock::now();
        if (k != jex::key::Esc) state.SkipWithError("not Esc");
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}
BENCHMARK(BM_LoneEscLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

BENCHMARK_MAIN();
