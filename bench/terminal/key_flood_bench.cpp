// A megabyte of keys pasted at the built analyzer's main menu, state listing and timing view on
// a pty (libvterm as the terminal): the seconds from the first byte to the screen the last key
// leads to (target: under 5 s each). JEX_FLOOD_KB changes the size.
#include <chrono>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "tests/e2e/vterm_harness.h"
#include "tests/e2e_terminal/key_floods.h"
#include "tests/support/fixtures.h"

namespace {

using namespace std::chrono_literals;
using jex::e2e::TerminalSession;

std::size_t flood_bytes() {
    const char* kb = std::getenv("JEX_FLOOD_KB");
    return (kb && *kb ? std::strtoul(kb, nullptr, 10) : 1024) * 1024;
}

const std::string kMenuLastRow = std::string(24, ' ') + "F10 - exit";

// Argument: 0 main menu, 1 state listing, 2 timing view.
void BM_KeyFlood(benchmark::State& state) {
    const int screen = static_cast<int>(state.range(0));
    const std::vector<jex::e2e::TypedKey> alphabet = screen == 0   ? jex::e2e::menu_keys()
                                                     : screen == 1 ? jex::e2e::listing_keys()
                                                                   : jex::e2e::timing_keys();
    const jex::e2e::KeyFlood flood = jex::e2e::make_flood(alphabet, flood_bytes(), 30);
    // The last key leads to a screen no other key shows: the information page, or the menu.
    const std::string paste = flood.bytes + (screen == 0 ? "\033[20~" : "\033");
    for (auto _ : state) {
        jex::testing::ScratchDir scratch;
        jex::e2e::LaunchOptions o;
        o.program = JEX_ANALYZER_PATH;
        o.directory = scratch.path().string();
        TerminalSession term(o);
        if (!term.wait_for_text("PRESS ANY KEY")) return state.SkipWithError("no start");
        term.type(" ");
        if (!term.wait_for_row(16, kMenuLastRow)) return state.SkipWithError("no menu");
        if (screen == 1) term.function_key(5);
        if (screen == 2) term.function_key(6);
        if (screen > 0 && !term.wait_until([&] { return term.row(16) != kMenuLastRow; })) return state.SkipWithError("no view");
        const auto start = std::chrono::steady_clock::now();
        term.paste(paste);
        const bool done = screen == 0 ? term.wait_for_text("build it for $200", 300s) : term.wait_for_row(16, kMenuLastRow, 300s);
        const auto stop = std::chrono::steady_clock::now();
        if (!done) return state.SkipWithError("the flood was not worked through");
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        term.send_raw(screen == 0 ? " \033[21~" : "\033[21~");
        term.wait_exit();
    }
    state.counters["keys"] = static_cast<double>(flood.keys.size());
    state.counters["bytes"] = static_cast<double>(flood.bytes.size());
}
BENCHMARK(BM_KeyFlood)->ArgName("screen")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
