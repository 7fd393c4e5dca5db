// N and B in the timing view: the last search pattern found again one sample past the cursor.
#include <string>

#include "tests/timing/timing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::state;

// Bit 0 is set at 100, 4000, 4100, 4200 and 8191 only (8191 lies above last_valid 8190, where
// a forward search still reaches).
class TimingFindAgainTest : public TimingKeysTest {
protected:
    void SetUp() override {
        TimingKeysTest::SetUp();
        state.samples.fill(0x0000);
        for (int i : {100, 4000, 4100, 4200, 8191}) state.samples[static_cast<std::size_t>(i)] = 0x0001;
        state.last_valid = 8190;
    }
    // The search for bit 0 set: 15 digits left don't care, "1" on bit 0, Enter, the direction.
    static std::vector<KeyCode> search(char opener, char direction) {
        return keys_of(std::string(1, opener) + std::string(15, 'X') + "1") + std::vector<KeyCode>{key::Enter} +
               keys_of(std::string(1, direction));
    }
    std::vector<int> cursors_in_graphics() const {
        std::vector<int> cursors;
        for (const TimingFrame& f : frames)
            if (f.graphics) cursors.push_back(f.view.cursor_index);
        return cursors;
    }
    int not_found_screens() const {
        int n = 0;
        for (const TimingFrame& f : frames) n += !f.graphics && f.text_screen.find("NOT FOUND - press any key") != std::string::npos;
        return n;
    }
};

TEST_F(TimingFindAgainTest, NAndBStepThroughEveryMatchAndSayNotFoundAtTheEnds) {
    run(search('S', 'F') + keys_of("NNN ") + keys_of("BBBbB "));
    EXPECT_EQ(cursors_in_graphics(), (std::vector<int>{4094, 4100, 4200, 8191, 8191, 4200, 4100, 4000, 100, 100}));
    EXPECT_EQ(not_found_screens(), 2);
    // The window follows each match as after a search: 4100 - 155, then the end clamp.
    const std::vector<int> windows = {3939, 3945, 4045, 7881, 7881, 4045, 3945, 3845, 1, 1};
    std::vector<int> seen;
    for (const TimingFrame& f : frames)
        if (f.graphics) seen.push_back(f.view.window_start);
    EXPECT_EQ(seen, windows);
    EXPECT_EQ(console.graphics_entries, 4); // opening, then back from the search and the two messages
}

TEST_F(TimingFindAgainTest, WithNoPatternYetNAndBOpenTheSearch) {
    struct Case {
        char opener, direction;
        std::vector<int> cursors;
    };
    const Case cases[] = {
        {'N', 'F', {4094, 4100, 4200}},
        {'b', 'R', {4094, 4000, 4100}},
    };
    for (const Case& c : cases) {
        analyzer::last_search.known = false;
        console.graphics_entries = 0;
        run(search(c.opener, c.direction) + keys_of(c.direction == 'F' ? "n" : "N"));
        EXPECT_EQ(cursors_in_graphics(), c.cursors) << c.opener;
        EXPECT_EQ(console.graphics_entries, 2) << c.opener; // opening, back from the search
    }
}

} // namespace
} // namespace jex::testing
