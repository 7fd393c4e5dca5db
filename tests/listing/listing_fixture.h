#pragma once
// The console fixture with the analyzer's start state: ramp samples, range 1..8191, 0.05 us.
#include <cstdint>
#include <string>
#include <vector>

#include "analyzer/analyzer_state.h"
#include "analyzer/listing/state_listing.h"
#include "analyzer/search/find_again.h"
#include "analyzer/views/sample_marker.h"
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

// Each listing page as the user saw it when a key was read: its top row, the row marked '>',
// its whole text. The search pattern and the marker start unset and are left so.
struct ListingPage {
    int top;          // index on the first row
    int marked;       // index of the row with '>' in column 1, -1 for none
    std::string text; // the whole screen
};

class ListingPagesTest : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        forget();
        console.on_read = [this](const screen::ScriptBackend& b) {
            if (b.line(0).rfind("CLOCK", 0) != 0) return;
            ListingPage p{index_of(b.line(1)), -1, b.text()};
            for (int row = 1; row <= 24; ++row)
                if (b.line(row).rfind(">", 0) == 0) p.marked = p.top + row - 1;
            pages.push_back(p);
        };
    }
    void TearDown() override {
        forget();
        ListingTest::TearDown();
    }
    static void forget() {
        analyzer::clear_marker();
        analyzer::last_search = {false, 0xFFFF, 0xFFFF};
    }
    // The index of a row, a mark in its column 1 read as a blank.
    static int index_of(std::string line) {
        if (!line.empty() && line[0] != ' ' && line[0] != '-' && line[0] != '+') line[0] = ' ';
        return std::stoi(line.substr(0, 5)) + analyzer::kTriggerIndex;
    }
    // Runs the listing over the keys pushed, then Esc.
    void run() {
        pages.clear();
        console.push_key(key::Esc);
        analyzer::show_state_listing();
        EXPECT_EQ(console.keys_left(), 0u);
    }
    std::vector<ListingPage> pages;
};

} // namespace jex::testing
