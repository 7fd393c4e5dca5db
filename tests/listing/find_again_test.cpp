// N, B and F1 in the state listing: find again from the last find's row, marked in column 1.
#include <string>

#include "analyzer/listing/state_listing.h"
#include "analyzer/search/find_again.h"
#include "analyzer/views/sample_marker.h"
#include "tests/listing/listing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::state;

// Bit 0 is set at 100, 4090, 4100, 4110 and 8191 only.
class ListingFindAgainTest : public ListingPagesTest {
protected:
    void SetUp() override {
        ListingPagesTest::SetUp();
        fill_samples(0x0000);
        for (int i : {100, 4090, 4100, 4110, 8191}) state.samples[static_cast<std::size_t>(i)] = 0x0001;
    }
    void search_bit0(char opener, char direction) { push_search(std::string(1, opener) + std::string(15, 'X') + "1", direction); }
};

TEST_F(ListingFindAgainTest, NAndBStepThroughEveryMatchFromTheMarkedRow) {
    search_bit0('N', 'F'); // no pattern yet: N opens the search
    console.type("NN");
    console.type("N ");    // nothing after 8191: NOT FOUND, then any key
    console.type("BBBB");
    console.type("B ");
    run();
    struct Expected {
        int top, marked;
    };
    const Expected expected[] = {
        {4082, -1},                // opening page, nothing marked
        {4088, 4100}, {4098, 4110}, // each match in the 13th row
        {8167, -1},                // 8191 lies below the last page: top is last_valid - 24
        {8167, -1},                // NOT FOUND: the page again, unchanged
        {4098, 4110}, {4088, 4100}, {4078, 4090}, {88, 100},
        {88, 100},
    };
    ASSERT_EQ(pages.size(), std::size(expected));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].top, expected[i].top) << i;
        EXPECT_EQ(pages[i].marked, expected[i].marked) << i;
    }
    EXPECT_NE(console.text().find("CLOCK"), std::string::npos);
}

// S marks the row it found like N and B do; a search that finds nothing marks no row.
TEST_F(ListingFindAgainTest, SearchMarksTheRowItFoundAndAPageKeyStartsTheNextFindFromTheThirteenthRow) {
    search_bit0('S', 'F');
    console.push_key(key::Home);
    console.type("N");
    push_search("S" + std::string(14, 'X') + "11", 'F'); // bits 0 and 1 together: nowhere
    console.type(" ");                                    // NOT FOUND, then any key
    run();
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(pages[1].top, 4088);
    EXPECT_EQ(pages[1].marked, 4100);
    EXPECT_EQ(pages[2].top, 1);
    EXPECT_EQ(pages[2].marked, -1); // a page key drops the mark
    EXPECT_EQ(pages[3].top, 88);    // from row 13 of the Home page (index 13): 100
    EXPECT_EQ(pages[3].marked, 100);
    EXPECT_EQ(pages[4].top, 88);
    EXPECT_EQ(pages[4].marked, -1);
}

TEST_F(ListingFindAgainTest, MarkedRowsKeepTheRestOfTheirText) {
    analyzer::set_marker(4094);
    search_bit0('S', 'F');
    console.type("B"); // 4100 -> 4090
    run();
    const std::string& screen = pages.back().text;
    EXPECT_NE(screen.find(">  -4     -0.200     0001   0000 0000 0000 0001\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("M  +0     +0.000     0000   0000 0000 0000 0000\n"), std::string::npos) << screen;
}

TEST_F(ListingFindAgainTest, F1ShowsTheKeysAndAnyKeyGoesBackToTheSamePage) {
    console.push_key(key::PgDn);
    console.push_key(key::F1);
    console.push_key(key::from_char('q'));
    run();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2].top, pages[1].top);
    EXPECT_EQ(pages[2].text, pages[1].text);
    console.push_key(key::F1);
    console.on_read = [](const screen::ScriptBackend& b) {
        if (b.line(0).rfind("CLOCK", 0) == 0) return;
        EXPECT_NE(b.text().find("STATE LISTING KEYS"), std::string::npos);
        EXPECT_NE(b.text().find("N, B"), std::string::npos);
        EXPECT_NE(b.text().find("any key goes back"), std::string::npos);
    };
    console.push_key(key::Esc); // goes back from the help, not out of the view
    run();
}

} // namespace
} // namespace jex::testing
