#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analyzer/listing/state_listing.h"
#include "analyzer/main_menu.h"
#include "board/registers.h"
#include "tests/listing/listing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::show_state_listing;
using analyzer::state;

std::string golden(const std::string& name) {
    std::ifstream in(std::string(JEX_LISTING_GOLDEN_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The buffer index of a page row: its clock number plus 4094; -1 for a blank row.
int index_on_row(const std::string& line) {
    if (line.empty()) return -1;
    return std::stoi(line.substr(0, 5)) + analyzer::kTriggerIndex;
}

// What the user saw at each key: the index on the first page row and the screen generation.
struct Seen {
    int top;
    std::uint64_t generation;
};

class StateListingTest : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        // Only the listing's own key reads count, not those of the search screen.
        console.on_read = [this](const screen::ScriptBackend& b) {
            if (b.line(0).rfind("CLOCK", 0) != 0) return;
            seen.push_back({index_on_row(b.line(1)), console.screen().generation()});
        };
    }

    // Runs the view with the keys given and Esc, returns the first index shown before each key.
    std::vector<int> run(std::initializer_list<KeyCode> keys) {
        console.push_keys(keys);
        console.push_key(key::Esc);
        show_state_listing();
        EXPECT_EQ(console.keys_left(), 0u);
        std::vector<int> tops;
        for (const Seen& s : seen) tops.push_back(s.top);
        return tops;
    }

    std::vector<Seen> seen;
};

TEST(BinaryText, FourGroupsFromBit15) {
    struct Case {
        std::uint16_t value;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{0x0000, "0000 0000 0000 0000"},
                                           {0xFFFF, "1111 1111 1111 1111"},
                                           {0x8001, "1000 0000 0000 0001"},
                                           {0xABCD, "1010 1011 1100 1101"}}) {
        char buffer[24];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_STREQ(analyzer::format_binary16(c.value, buffer), c.text);
        EXPECT_EQ(buffer[20], '#') << "writes only 19 characters and a terminator";
    }
}

TEST_F(StateListingTest, StartPageWithInternalClockMatchesGolden) {
    state.samples[4082] = 0xABCD;
    std::string screen_at_first_key;
    console.on_read = [&](const screen::ScriptBackend& b) {
        if (screen_at_first_key.empty()) screen_at_first_key = b.text();
    };
    run({});
    EXPECT_EQ(screen_at_first_key, golden("start_page_internal.txt"));
}

TEST_F(StateListingTest, StartPageWithExternalClockHasNoTimeColumn) {
    state.clock_code = clock_code::EXTERNAL;
    state.samples[4094] = 0x1234;
    std::string screen_at_first_key;
    console.on_read = [&](const screen::ScriptBackend& b) {
        if (screen_at_first_key.empty()) screen_at_first_key = b.text();
    };
    run({});
    EXPECT_EQ(screen_at_first_key, golden("start_page_external.txt"));
}

TEST_F(StateListingTest, TimeIsComputedInDoublePrecision) {
    // 33 MHz / 32: the single-precision product at clock -4094 would print -3969.939.
    board_config.oscillator_mhz = 33.0f;
    state.clock_code = clock_code::DIV32;
    analyzer::update_sample_period();
    state.first_valid = 0;
    analyzer::draw_state_page(0);
    EXPECT_EQ(console.line(1), "-4094  -3969.940     0000   0000 0000 0000 0000");
}

TEST_F(StateListingTest, PageKeysMoveTheTopAndClamp) {
    EXPECT_EQ(run({key::Home, key::PgDn, key::PgUp, key::PgUp, key::Center, key::End, key::PgUp, key::PgDn,
                   key::PgDn}),
              (std::vector<int>{4082, 1, 21, 1, 1, 4082, 8167, 8147, 8167, 8167}));
    EXPECT_EQ(console.line(24).substr(0, 5), "+4096") << "End shows up to index 8190";
}

TEST_F(StateListingTest, EndAfterAnAcquisitionStopsOneShortOfLastValid) {
    state.last_valid = 8190;
    EXPECT_EQ(run({key::End}), (std::vector<int>{4082, 8166}));
    EXPECT_EQ(index_on_row(console.line(24)), 8189);
}

TEST_F(StateListingTest, StartAndCentreKeepFirstValidWhenItIsLarger) {
    state.first_valid = 5000;
    EXPECT_EQ(run({key::PgUp, key::Home, key::Center, key::End}), (std::vector<int>{5000, 5000, 5000, 5000, 8167}));
}

TEST_F(StateListingTest, KeysOutsideTheTableDrawNothing) {
    // Keypad 3 with NumLock (scan 0x51, character '3') still pages down: only the scan code counts.
    // F1 is the key help (tests/listing/find_again_test.cpp).
    run({key::Up, key::Down, key::Left, key::Enter, 0x1F00, 0x5133});
    ASSERT_EQ(seen.size(), 7u);
    for (std::size_t i = 1; i < 6; ++i) EXPECT_EQ(seen[i].generation, seen[0].generation) << i;
    EXPECT_EQ(seen[6].top, 4102);
}

TEST_F(StateListingTest, SearchStartsAtTheThirteenthRow) {
    // A start one row off in either direction would find 5000 or 100 instead of 4094 itself.
    state.samples.fill(0x0000);
    for (int index : {100, 4094, 5000}) state.samples[static_cast<std::size_t>(index)] = 0x0001;
    for (char s : {'S', 's'}) {
        console.type(std::string(1, s));
        for (int i = 0; i < 15; ++i) console.push_key(key::Right);
        push_search("1", s == 'S' ? 'F' : 'R');
    }
    EXPECT_EQ(run({}), (std::vector<int>{4082, 4082, 4082}));
}

TEST_F(StateListingTest, SearchResultIsCentredThenClampedToTheValidRange) {
    state.samples.fill(0x0000);
    state.samples[5000] = 0x0001;
    state.samples[8191] = 0x0002;
    state.samples[3] = 0x0004;
    state.last_valid = 8190;
    auto search_bit = [&](int bit, char direction) {
        console.type("S");
        for (int i = 0; i < 15; ++i) console.push_key(key::Right);
        for (int i = 0; i < bit; ++i) console.push_key(key::Left);
        push_search("1", direction);
    };
    search_bit(0, 'F'); // 5000: in the 13th row, top 4988
    search_bit(1, 'F'); // 8191, above last_valid: top stops at 8166, the match lies below the page
    search_bit(2, 'R'); // 3: top raised to first_valid 1
    EXPECT_EQ(run({}), (std::vector<int>{4082, 4988, 8166, 1}));
}

TEST_F(StateListingTest, NotFoundLeavesThePageWhereItWas) {
    state.samples.fill(0x0000);
    console.type("S1");
    push_search("", 'F');
    console.type("z");
    EXPECT_EQ(run({}), (std::vector<int>{4082, 4082}));
}

TEST_F(StateListingTest, EightChannelsStillShowSixteenBits) {
    board_config.channel_count = 8;
    state.samples[4082] = 0xFF00;
    run({});
    EXPECT_EQ(console.line(1), "  -12     -0.600     ff00   1111 1111 0000 0000");
}

TEST_F(StateListingTest, ViewNeedsEscToLeave) {
    console.push_keys({key::PgDn, key::End});
    EXPECT_THROW(show_state_listing(), screen::KeysExhausted);
}

TEST_F(StateListingTest, F5OpensTheViewFromTheMenuAndEscReturnsToIt) {
    console.push_keys({key::F5, key::PgDn, key::Esc, key::F10});
    analyzer::main_menu();
    EXPECT_EQ(seen.size(), 2u) << "the view read PgDn and Esc";
    EXPECT_EQ(seen.back().top, 4102);
    EXPECT_NE(console.text().find("F5  - state"), std::string::npos);
}

} // namespace
} // namespace jex::testing
