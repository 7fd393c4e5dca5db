// One cursor step of the timing view end to end on the terminal backend, per presenter: the
// view's XOR line and readout, the frame encoded and written to the terminal. Run with CPU
// time as the measure: what a key costs the machine. bytes is what one step sends.
#include <cstdlib>
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/timing/timing_view.h"
#include "bench/graphics/timing_frame.h"
#include "platform/graphics/graphics.h"
#include "platform/screen/terminal/terminal_backend.h"

namespace {

using namespace jex;

// The backend writing into an appending scratch file, emptied after each step; input never comes.
class ScratchTerminal {
public:
    explicit ScratchTerminal(const graphics::TerminalCaps& caps) {
        setenv("LINES", "25", 1);
        setenv("COLUMNS", "80", 1);
        char path[] = "/tmp/jex_cursor_step_XXXXXX";
        fd_ = mkstemp(path);
        unlink(path);
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_APPEND);
        out_ = fdopen(dup(fd_), "a");
        in_ = std::fopen("/dev/null", "r");
        backend = std::make_unique<terminal::TerminalBackend>(in_, out_, "xterm-256color", caps);
        backend->set_caps(caps);
    }
    ~ScratchTerminal() {
        backend.reset();
        std::fclose(out_);
        std::fclose(in_);
        ::close(fd_);
    }
    // Bytes written since the last call.
    long take() {
        const long n = lseek(fd_, 0, SEEK_END);
        (void)!ftruncate(fd_, 0);
        return n;
    }
    std::unique_ptr<terminal::TerminalBackend> backend;

private:
    int fd_ = -1;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
};

graphics::TerminalCaps caps_for(int presenter, int cell_width, int cell_height) {
    graphics::TerminalCaps caps;
    caps.kitty = presenter == 0;
    caps.sixel = presenter == 1;
    caps.cell_width = cell_width;
    caps.cell_height = cell_height;
    return caps;
}

// Arguments: presenter (0 kitty, 1 sixel, 2 braille), cell width, cell height.
void BM_CursorStepOnTerminal(benchmark::State& st) {
    ScratchTerminal term(caps_for(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)), static_cast<int>(st.range(2))));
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
