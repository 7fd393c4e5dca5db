// Valid ranges an immediate Esc or a capture file can leave: every page row shown is a buffer
// index at its own screen row, holding that index's sample, and nothing past 8191 is read.
#include <algorithm>
#include <string>
#include <vector>

#include "analyzer/listing/state_listing.h"
#include "tests/listing/listing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::state;

class ListingBoundsTest : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        // Each sample holds its own index, so a row shows which entry it read.
        for (int i = 0; i < analyzer::kSampleCount; ++i) state.samples[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i);
        console.on_read = [this](const screen::ScriptBackend& b) {
            if (b.line(0).rfind("CLOCK", 0) == 0) pages.push_back(page_rows(b));
        };
    }

    // The buffer indices shown on rows 1..24 (-1 for a blank row), each checked against its sample.
    static std::vector<int> page_rows(const screen::ScriptBackend& b) {
        std::vector<int> rows;
        for (int row = 1; row <= 24; ++row) {
            const std::string line = b.line(row);
            if (line.empty()) {
                rows.push_back(-1);
                continue;
            }
            const int index = std::stoi(line.substr(0, 5)) + analyzer::kTriggerIndex;
            EXPECT_EQ(std::stoi(line.substr(21, 4), nullptr, 16), index) << line;
            rows.push_back(index);
        }
        return rows;
    }

    // First and last index shown and the number of rows with a sample.
    struct Shown {
        int first, last, count;
        bool operator==(const Shown&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
            return out << '{' << s.first << ".." << s.last << " x" << s.count << '}';
        }
    };

    std::vector<Shown> run(std::int16_t first_valid, std::int16_t last_valid, std::initializer_list<KeyCode> keys) {
        state.first_valid = first_valid;
        state.last_valid = last_valid;
        console.push_keys(keys);
        console.push_key(key::Esc);
        analyzer::show_state_listing();
        std::vector<Shown> shown;
        for (const std::vector<int>& rows : pages) {
            Shown s{-1, -1, 0};
            std::size_t first_row = 0;
            for (std::size_t row = 0; row < rows.size(); ++row) {
                if (rows[row] < 0) continue;
                EXPECT_GE(rows[row], 0);
                EXPECT_LE(rows[row], 8191);
                if (s.count == 0) {
                    s.first = rows[row];
                    first_row = row;
                }
                EXPECT_EQ(rows[row] - s.first, static_cast<int>(row - first_row)) << "every index sits on its own row";
                s.last = rows[row];
                ++s.count;
            }
            shown.push_back(s);
        }
        pages.clear();
        return shown;
    }

    std::vector<std::vector<int>> pages;
};


TEST_F(ListingBoundsTest, EmptyRangeAfterAnImmediateEsc) {
    // first 8191, last 8190: the page starts at 8191 and shows that one sample; End and PgDn
    // follow last_valid - 24.
    EXPECT_EQ(run(8191, 8190, {key::Home, key::End, key::Home, key::PgDn, key::PgUp, key::Center}),
              (std::vector<Shown>{{8191, 8191, 1}, {8191, 8191, 1}, {8166, 8189, 24}, {8191, 8191, 1},
                                  {8166, 8189, 24}, {8191, 8191, 1}, {8191, 8191, 1}}));
}

TEST_F(ListingBoundsTest, FirstValidNearTheEndShowsFewerRows) {
    EXPECT_EQ(run(8180, 8190, {key::PgDn, key::Home}),
              (std::vector<Shown>{{8180, 8191, 12}, {8166, 8189, 24}, {8180, 8191, 12}}));
}

TEST_F(ListingBoundsTest, RangeOutsideTheBufferActsAsTheWholeBuffer) {
    EXPECT_EQ(run(-100, 20000, {key::Home, key::PgUp, key::End, key::PgDn}),
              (std::vector<Shown>{{4082, 4105, 24}, {0, 23, 24}, {0, 23, 24}, {8167, 8190, 24}, {8167, 8190, 24}}));
    EXPECT_EQ(run(32767, -32768, {key::End, key::PgUp, key::PgDn}),
              (std::vector<Shown>{{8191, 8191, 1}, {-1, -1, 0}, {8191, 8191, 1}, {-1, -1, 0}}));
}

TEST_F(ListingBoundsTest, ShortRangeAtTheStartLeavesLeadingRowsBlank) {
    // last_valid 10: End puts top at -14, so indices 0..9 sit on rows 15..24.
    EXPECT_EQ(run(1, 10, {key::End}), (std::vector<Shown>{{4082, 4105, 24}, {0, 9, 10}}));
    EXPECT_EQ(console.line(15).substr(0, 5), "-4094");
}

TEST_F(ListingBoundsTest, AnyTopDrawsOnlyBufferRows) {
    struct Case {
        std::int16_t top;
        int first, count;
    };
    for (const Case& c : std::vector<Case>{{-32768, -1, 0}, {-24, -1, 0}, {-1, 0, 23}, {8168, 8168, 24},
                                           {8169, 8169, 23}, {8191, 8191, 1}, {8192, -1, 0}, {32767, -1, 0}}) {
        analyzer::draw_state_page(c.top);
        const std::vector<int> rows = page_rows(console);
        const auto in_buffer = [](int i) { return i >= 0; };
        const auto first = std::find_if(rows.begin(), rows.end(), in_buffer);
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), in_buffer), c.count) << c.top;
        EXPECT_EQ(first == rows.end() ? -1 : *first, c.first) << c.top;
        EXPECT_EQ(console.screen().cursor_row(), 25) << "24 line breaks, no scrolling";
        EXPECT_EQ(console.line(0), "CLOCK      TIME      DATA");
    }
}

TEST_F(ListingBoundsTest, SearchFromAPageRunningPastTheEnd) {
    // The 13th row of top 8191 is index 8203, outside the buffer: forward has nothing to test,
    // reverse begins at 8191. Either way the page then follows the clamps to 8166.
    console.type("S");
    push_search("", 'F');
    console.type("z"); // the not-found message
    EXPECT_EQ(run(8191, 8190, {}), (std::vector<Shown>{{8191, 8191, 1}, {8166, 8189, 24}}));
    console.type("S");
    push_search("", 'R');
    EXPECT_EQ(run(8191, 8190, {}), (std::vector<Shown>{{8191, 8191, 1}, {8166, 8189, 24}}));
    EXPECT_EQ(console.keys_left(), 0u);
}

} // namespace
} // namespace jex::testing
