#pragma once
// The analyzer's start state for the page benchmarks: ramp samples, 40 MHz, clock / 2.
#include "analyzer/analyzer_state.h"
#include "board/board_config.h"

namespace jex::bench {

inline void set_listing_state() {
    board_config.oscillator_mhz = 40.0f;
    board_config.channel_count = 16;
    analyzer::set_start_values();
    analyzer::update_sample_period();
}

// PgDn steps 20 rows: the benchmarks page back and forth between these two tops.
constexpr std::int16_t kPageTops[2] = {4082, 4102};

} // namespace jex::bench
