// PgDn through the real terminal backend on a pty: CPU time of the page draw plus the ncurses
// update, and the bytes that reach the terminal compared with the cells that changed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analyzer/listing/state_listing.h"
#include "bench/listing/listing_bench_setup.h"
#include "platform/screen/terminal/terminal_backend.h"

namespace {

using jex::screen::TextScreen;

// The slave end of a pty serves as the backend's terminal while the benchmark reads the master end
// from the same thread, so each page goes through draw, flush and drain in that order. The bytes
// read are sorted into escape and text as they arrive. Dividing them by the pages drawn, and by
// the cells found to differ beforehand, shows how closely the output follows the real change.
struct Pty {
    int master = -1;
    int slave = -1;
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;

    Pty() {
        winsize ws{};
        ws.ws_row = TextScreen::kRows;
        ws.ws_col = TextScreen::kColumns;
        // On failure the streams stay null, which the benchmark checks, and the destructor skips
        // whatever was not opened.
        if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return;
        // Without O_NONBLOCK the last read in drain would wait for output that never comes.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        in = fdopen(dup(slave), "r");
        // Each stream owns a duplicate, so fclose leaves slave open for its own close.
        out = fdopen(dup(slave), "w");
    }
    ~Pty() {
        if (in) std::fclose(in);
        if (out) std::fclose(out);
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
};

// Bytes the terminal received, split into escape sequences (cursor moves, modes) and the rest.
struct Received {
    long long total = 0;
    long long escape = 0;
    // Both flags outlive a call to add, since a read may end in the middle of a sequence.
    bool in_escape = false;
    bool csi = false;

    void add(const char* data, long n) {
        total += n;
        for (long i = 0; i < n; ++i) count(static_cast<unsigned char>(data[i]));
    }
    // For ESC [ 5 ; 1 H, escape grows by 6: the digits and semicolon lie below 0x40, and H (0x48)
    // ends the sequence.
    void count(unsigned char c) {
        if (c == 0x1B) {
            in_escape = true;
            csi = false;
            ++escape;
            return;
        }
        if (!in_escape) return;
        ++escape;
        // Return here, because '[' (0x5B) is itself in the final byte range and would end the
        // sequence at once.
        if (!csi && c == '[') {
            csi = true;
            return;
        }
        // A CSI ends at its final byte; a two-byte escape at its second byte.
        if (!csi || (c >= 0x40 && c <= 0x7E)) in_escape = false;
    }
};

void drain(int master, Received& received) {
    char buffer[16384];
    for (;;) {
        const long n = read(master, buffer, sizeof buffer);
        if (n <= 0) return;
        received.add(buffer, n);
    }
}

// Cells that differ between the pages at the two tops.
int changed_cells(TextScreen& screen) {
    std::array<std::array<char, TextScreen::kColumns>, TextScreen::kRows> before{};
    jex::analyzer::draw_state_page(jex::bench::kPageTops[0]);
    for (int r = 0; r < TextScreen::kRows; ++r)
        for (int c = 0; c < TextScreen::kColumns; ++c) before[r][c] = screen.cell(c, r);
    jex::analyzer::draw_state_page(jex::bench::kPageTops[1]);
    int changed = 0;
    for (int r = 0; r < TextScreen::kRows; ++r)
        for (int c = 0; c < TextScreen::kColumns; ++c) changed += before[r][c] != screen.cell(c, r);
    return changed;
}

void BM_PageDownOnTerminal(benchmark::State& bench_state) {
    // ncurses lets these variables override the window size set on the pty.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    // Declared before the backend, so its streams are destroyed after it.
    Pty pty;
    if (!pty.in || !pty.out) {
        bench_state.SkipWithError("no pty");
        return;
    }
    jex::terminal::TerminalBackend backend(pty.in, pty.out, "xterm-256color", jex::graphics::TerminalCaps{});
    jex::screen::install_console(&backend);
    jex::bench::set_listing_state();
    const int changed = changed_cells(backend.screen());
    Received received;
    backend.flush();
    drain(pty.master, received);
    // Drops the first full paint from the counts.
    received = Received{};

    // The screen was left on the second top, so starting from the first makes every iteration
    // change pages.
    int step = 0;
    for (auto _ : bench_state) {
        jex::analyzer::draw_state_page(jex::bench::kPageTops[step++ & 1]);
        backend.flush();
        // Left unread, the output would fill the pty and block a later flush.
        drain(pty.master, received);
    }
    const double pages = static_cast<double>(bench_state.iterations());
    bench_state.counters["bytes_per_page"] = static_cast<double>(received.total) / pages;
    bench_state.counters["escape_bytes_per_page"] = static_cast<double>(received.escape) / pages;
    bench_state.counters["changed_cells"] = changed;
    // A value of 1 means one text byte for each differing cell.
    bench_state.counters["text_bytes_per_changed_cell"] =
        static_cast<double>(received.total - received.escape) / pages / changed;
    jex::screen::install_console(nullptr);
    backend.close();
}
BENCHMARK(BM_PageDownOnTerminal);

} // namespace
