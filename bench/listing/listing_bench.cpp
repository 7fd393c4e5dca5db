// CPU time of drawing one state listing page into the text screen model.
#include <benchmark/benchmark.h>

#include "analyzer/listing/state_listing.h"
#include "bench/listing/listing_bench_setup.h"
#include "platform/screen/script_backend.h"

namespace {

void BM_DrawStatePage(benchmark::State& bench_state) {
    jex::screen::ScriptBackend console;
    jex::screen::install_console(&console);
    jex::bench::set_listing_state();
    int step = 0;
    for (auto _ : bench_state) {
        jex::analyzer::draw_state_page(jex::bench::kPageTops[step++ & 1]);
        benchmark::DoNotOptimize(console.screen().generation());
    }
    jex::screen::install_console(nullptr);
}
BENCHMARK(BM_DrawStatePage);

} // namespace

BENCHMARK_MAIN();
