#include <string>
#include <vector>

#include "analyzer/search/data_search.h"
#include "analyzer/search/search_scan.h"
#include "tests/listing/listing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::search_samples;
using analyzer::state;

class SearchTest : public ListingTest {};

TEST(PatternText, MaskWinsOverPatternAndGroupsRunFromBit15) {
    struct Case {
        std::uint16_t pattern, mask;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0xFFFF, 0xFFFF, "XXXX XXXX XXXX XXXX"},
        {0xA5C3, 0x0000, "1010 0101 1100 0011"},
        {0xFFFE, 0xFFFE, "XXXX XXXX XXXX XXX0"},
        {0xFFFF, 0xFFFE, "XXXX XXXX XXXX XXX1"},
        {0x8001, 0x7FFE, "1XXX XXXX XXXX XXX1"},
    };
    for (const Case& c : cases) {
        char buffer[24];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_STREQ(analyzer::format_pattern16(c.pattern, c.mask, buffer), c.text);
        EXPECT_EQ(buffer[20], '#') << "writes only 19 characters and a terminator";
    }
}

TEST_F(SearchTest, EditorOpensAllDontCareWithCursorOnFirstDigit) {
    std::vector<std::string> seen;
    int cursor_column = 0, cursor_row = 0;
    console.on_read = [&, this](const screen::ScriptBackend& b) {
        if (!seen.empty()) return;
        seen = {b.line(1), b.line(3), b.line(4)};
        cursor_column = console.screen().cursor_column();
        cursor_row = console.screen().cursor_row();
    };
    console.push_key(key::Enter);
    console.type("F");
    search_samples(100);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::string(24, ' ') + "JEX LOGIC ANALYZER DATA SEARCH");
    EXPECT_EQ(seen[1], std::string(29, ' ') + "FEDC BA98 7654 3210");
    EXPECT_EQ(seen[2], std::string(29, ' ') + "XXXX XXXX XXXX XXXX");
    EXPECT_EQ(cursor_column, 30);
    EXPECT_EQ(cursor_row, 5);
}

TEST_F(SearchTest, EightChannelEditorStartsOnBit7) {
    board_config.channel_count = 8;
    int cursor_column = 0;
    console.on_read = [&, this](const screen::ScriptBackend&) {
        if (cursor_column == 0) cursor_column = console.screen().cursor_column();
    };
    // "1" lands on bit 7; Left twice from bit 6 steps over the gap onto bit 8.
    state.samples.fill(0x0000);
    state.samples[300] = 0x0180;
    console.type("1");
    console.push_keys({key::Left, key::Left});
    console.type("1");
    console.push_key(key::Enter);
    console.type("f");
    EXPECT_EQ(search_samples(0), 300);
    EXPECT_EQ(cursor_column, 40) << "first digit of the third group";
    EXPECT_EQ(console.line(4), std::string(29, ' ') + "XXXX XXX1 1XXX XXXX");
}

TEST_F(SearchTest, EnterAtOnceMatchesStartInBothDirections) {
    for (char direction : {'F', 'r'}) {
        push_search("", direction);
        EXPECT_EQ(search_samples(1234), 1234) << direction;
    }
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(SearchTest, DigitOnBit0FindsFirstSetOrClearSample) {
    // The ramp i / 2 from 1000 on: 500, 500, 501, 501, ...
    struct Case {
        char digit;
        char direction;
        int start;
        int found;
    };
    const std::vector<Case> cases = {
        {'1', 'F', 1000, 1002}, // 501 is the first odd value
        {'0', 'F', 1002, 1004},
        {'1', 'R', 1001, 999},  // 499
        {'0', 'R', 1003, 1001}, // 500
    };
    for (const Case& c : cases) {
        // 15 times Right walks over the gaps onto bit 0.
        for (int i = 0; i < 15; ++i) console.push_key(key::Right);
        push_search(std::string(1, c.digit), c.direction);
        EXPECT_EQ(search_samples(static_cast<std::int16_t>(c.start)), c.found) << c.digit << c.direction << c.start;
        EXPECT_EQ(console.line(4), std::string(29, ' ') + "XXXX XXXX XXXX XXX" + c.digit);
    }
}

TEST_F(SearchTest, TypingAtBit0KeepsOverwritingIt) {
    // Blanks are ignored keys; the 17th digit lands on bit 0 again.
    console.type("0000 0000 0000 0000 1");
    console.push_key(key::Enter);
    console.type("F");
    state.samples[5000] = 0x0001;
    EXPECT_EQ(search_samples(4000), 5000);
    EXPECT_EQ(console.line(4), std::string(29, ' ') + "0000 0000 0000 0001");
}

TEST_F(SearchTest, EscAndStrayKeysNeitherCancelNorEdit) {
    state.samples.fill(0x0000);
    state.samples[7000] = 0x8000;
    console.push_keys({key::Esc, key::Up, key::F1});
    console.type("1"); // bit 15
    console.push_keys({key::Esc, key::Enter});
    // At the prompt: other letters, Esc and an extended key whose scan code (0x52) reads as 'R'.
    console.type("xq");
    console.push_keys({key::Esc, key::Ins});
    console.type("F");
    EXPECT_EQ(search_samples(10), 7000);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(console.line(4), std::string(29, ' ') + "1XXX XXXX XXXX XXXX");
    EXPECT_EQ(console.line(7), std::string(19, ' ') + "Search Forward or Reverse (F/R)?");
}

TEST_F(SearchTest, ForwardRunsToTheBufferEndWhateverLastValidSays) {
    state.samples.fill(0x0000);
    state.samples[8191] = 0x0001;
    state.last_valid = 8190;
    for (int i = 0; i < 15; ++i) console.push_key(key::Right);
    push_search("1", 'F');
    EXPECT_EQ(search_samples(4000), 8191);
}

TEST_F(SearchTest, ReverseFromBelowFirstValidIsNotFound) {
    state.first_valid = 100;
    push_search("", 'R'); // all don't care: would match anything it looked at
    console.type("z");    // dismisses the message
    std::string at_message;
    console.on_read = [&, this](const screen::ScriptBackend& b) {
        if (b.keys_left() == 1) at_message = b.text();
    };
    EXPECT_EQ(search_samples(50), 50);
    EXPECT_NE(at_message.find("Search Forward or Reverse (F/R)?\n"), std::string::npos);
    EXPECT_NE(at_message.find("\nNOT FOUND - press any key\n"), std::string::npos);
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(SearchTest, ReverseStopsAtFirstValidInclusive) {
    state.samples.fill(0x0000);
    state.samples[99] = 0x0001;
    state.samples[100] = 0x0001;
    state.first_valid = 100;
    for (int i = 0; i < 15; ++i) console.push_key(key::Right);
    push_search("1", 'R');
    EXPECT_EQ(search_samples(3000), 100);
}

TEST_F(SearchTest, DismissingNotFoundWithAnExtendedKeyLeavesNoScanCodeBehind) {
    state.samples.fill(0x0000);
    console.type("1");
    push_search("", 'F');
    console.push_key(key::Ins); // scan 0x52 would pass for 'R' at the next prompt
    EXPECT_EQ(search_samples(10), 10);
    // The next search must wait for its own direction key.
    push_search("", 'F');
    EXPECT_EQ(search_samples(20), 20);
    EXPECT_EQ(console.keys_left(), 0u);
}

// Start indices a caller can hand in by mistake, and ranges a capture file can hold: every
// result stays a buffer index or start itself, and the scan never reads past the buffer.
TEST_F(SearchTest, HostileStartsAndRangesStayInsideTheBuffer) {
    struct Case {
        std::int16_t start;
        std::int16_t first_valid;
        char direction;
        std::int16_t found;
    };
    const std::vector<Case> cases = {
        {-12, 1, 'F', 0},          // forward from before the buffer begins at index 0
        {-12, 1, 'R', -12},        // nothing at or below -12 inside the range
        {8203, 1, 'F', 8203},      // past the end: nothing to test
        {8203, 1, 'R', 8191},      // reverse begins at the last index
        {32767, -32768, 'R', 8191},
        {-32768, -32768, 'F', 0},
        {-32768, -32768, 'R', -32768},
        {5, -500, 'R', 5},
        {9000, 20000, 'R', 8191},  // first_valid past the buffer counts as 8191
    };
    for (const Case& c : cases) {
        state.first_valid = c.first_valid;
        push_search("", c.direction);
        if (c.found == c.start && (c.start < 0 || c.start > 8191)) console.type("z");
        EXPECT_EQ(search_samples(c.start), c.found) << c.start << ' ' << c.first_valid << ' ' << c.direction;
        EXPECT_EQ(console.keys_left(), 0u) << c.start << ' ' << c.direction;
    }
}

TEST_F(SearchTest, ScanTestsEveryIndexOfTheBuffer) {
    // Direct check of the scan: both ends of the buffer are reachable.
    state.samples.fill(0x0000);
    state.samples[0] = 0x1234;
    state.samples[8191] = 0x1234;
    state.first_valid = 0;
    using analyzer::SearchDirection;
    EXPECT_EQ(analyzer::find_sample(0, SearchDirection::forward, 0x1234, 0), 0);
    EXPECT_EQ(analyzer::find_sample(1, SearchDirection::forward, 0x1234, 0), 8191);
    EXPECT_EQ(analyzer::find_sample(8190, SearchDirection::reverse, 0x1234, 0), 0);
    EXPECT_EQ(analyzer::find_sample(8191, SearchDirection::reverse, 0x1234, 0), 8191);
    EXPECT_EQ(analyzer::find_sample(8190, SearchDirection::forward, 0x1235, 0), -1);
}

} // namespace
} // namespace jex::testing
