// The analyzer's main menu on the terminal backend over a pty: CPU time from a key to the
// redrawn menu, and the bytes a full draw and an F2 redraw send to the terminal.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/main_menu.h"
#include "board/board_config.h"
#include "console/key_codes.h"
#include "platform/screen/terminal/terminal_backend.h"

namespace {

using jex::terminal::TerminalBackend;

// A backend on the slave side of a pty whose master side is read after every presentation.
class PtyTerminal {
public:
    PtyTerminal() {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        openpty(&master_, &slave_, nullptr, nullptr, &ws);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        in_ = fdopen(dup(slave_), "r");
        out_ = fdopen(dup(slave_), "w");
        backend = std::make_unique<TerminalBackend>(in_, out_, "xterm-256color", jex::graphics::TerminalCaps{});
        drain();
    }
    ~PtyTerminal() {
        backend.reset();
        std::fclose(in_);
        std::fclose(out_);
        ::close(slave_);
        ::close(master_);
    }
    void send(std::string_view bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }
    // Everything written so far: a marker after it tells where it ends.
    std::size_t drain() {
        static constexpr std::string_view kMarker = "\033]7777;drained\007";
        (void)!::write(slave_, kMarker.data(), kMarker.size());
        std::string got;
        for (;;) {
            char buffer[8192];
            ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
            if (got.size() >= kMarker.size() && got.compare(got.size() - kMarker.size(), kMarker.size(), kMarker) == 0) break;
            if (n <= 0) {
                pollfd p{master_, POLLIN, 0};
                poll(&p, 1, 100);
            }
        }
        return got.size() - kMarker.size();
    }
    std::unique_ptr<TerminalBackend> backend;

private:
    int master_ = -1, slave_ = -1;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
};

// Sits between the menu and the terminal: every read_key is one iteration. It presents the
// menu the previous key led to, reads the pty, and sends the next F2 as the terminal would.
class MenuPass final : public jex::screen::ConsoleBackend {
public:
    MenuPass(PtyTerminal& pty, benchmark::State& state) : pty_(pty), state_(state) {}
    jex::screen::TextScreen& screen() override { return pty_.backend->screen(); }
    bool key_waiting() override { return pty_.backend->key_waiting(); }
    int enter_graphics(const jex::graphics::Surface&) override { return -2; }
    void leave_graphics() override {}
    std::uint16_t read_key() override {
        pty_.backend->flush();
        bytes_ += pty_.drain();
        if (!state_.KeepRunning()) return jex::key::F10;
        pty_.send("\033OQ"); // F2
        return pty_.backend->read_key();
    }
    std::size_t bytes() const { return bytes_; }

private:
    PtyTerminal& pty_;
    benchmark::State& state_;
    std::size_t bytes_ = 0;
};

void start_state() {
    jex::board_config = {jex::config_defaults::port_base, jex::config_defaults::port_spacing,
                         jex::config_defaults::oscillator_mhz, jex::config_defaults::channel_count};
    jex::analyzer::set_start_values();
    jex::analyzer::update_sample_period();
}

void BM_KeyToRedrawnMenu(benchmark::State& state) {
    start_state();
    PtyTerminal pty;
    MenuPass pass(pty, state);
    jex::screen::install_console(&pass);
    jex::analyzer::main_menu();
    state.counters["bytes_per_redraw"] = benchmark::Counter(static_cast<double>(pass.bytes()),
                                                            benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyToRedrawnMenu);

// Bytes of the first menu on a blank terminal, then of the F2 redraw after it.
void BM_MenuBytes(benchmark::State& state) {
    std::size_t full = 0, f2 = 0;
    for (auto _ : state) {
        start_state();
        PtyTerminal pty;
        struct Once final : jex::screen::ConsoleBackend {
            PtyTerminal* pty;
            int reads = 0;
            std::size_t sizes[2] = {0, 0};
            jex::screen::TextScreen& screen() override { return pty->backend->screen(); }
            bool key_waiting() override { return false; }
            int enter_graphics(const jex::graphics::Surface&) override { return -2; }
            void leave_graphics() override {}
            std::uint16_t read_key() override {
                pty->backend->flush();
                sizes[reads] = pty->drain();
                return ++reads == 1 ? jex::key::F2 : jex::key::F10;
            }
        } once;
        once.pty = &pty;
        jex::screen::install_console(&once);
        jex::analyzer::main_menu();
        full = once.sizes[0];
        f2 = once.sizes[1];
    }
    state.counters["full_draw_bytes"] = static_cast<double>(full);
    state.counters["f2_redraw_bytes"] = static_cast<double>(f2);
    state.counters["f2_share"] = full ? static_cast<double>(f2) / static_cast<double>(full) : 0.0;
}
BENCHMARK(BM_MenuBytes)->Iterations(20);

// A lone Esc is told from the start of a sequence only by the time nothing follows it: the wall
// time from the byte to the key (target: under 50 ms).
void BM_LoneEscLatency(benchmark::State& state) {
    PtyTerminal pty;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        pty.send("\033");
        std::uint16_t k = pty.backend->read_key();
        auto stop = std::chrono::steady_clock::now();
        if (k != jex::key::Esc) state.SkipWithError("not Esc");
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}
BENCHMARK(BM_LoneEscLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// What a board-polling loop pays per key_waiting call with no key pressed.
void BM_KeyWaitingIdle(benchmark::State& state) {
    PtyTerminal pty;
    for (auto _ : state) benchmark::DoNotOptimize(pty.backend->key_waiting());
}
BENCHMARK(BM_KeyWaitingIdle);

} // namespace

BENCHMARK_MAIN();
