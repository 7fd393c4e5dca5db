#pragma once
// The console fixture with the analyzer's start state: ramp samples, range 1..8191, 0.05 us.
#include <cstdint>
#include <string>

#include "analyzer/analyzer_state.h"
#include "board/board_config.h"
#include "console/key_codes.h"
#include "tests/support/fixtures.h"

namespace jex::testing {

class ListingTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        analyzer::set_start_values();
        analyzer::update_sample_period();
    }

    static void fill_samples(std::uint16_t value) { analyzer::state.samples.fill(value); }

    // The keys of a search: the pattern typed into the editor, Enter, then the direction letter.
    void push_search(const std::string& digits, char direction) {
        console.type(digits);
        console.push_key(key::Enter);
        console.type(std::string(1, direction));
    }
};

} // namespace jex::testing
