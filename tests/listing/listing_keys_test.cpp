// The state listing's added keys that move the page: T and 5, G, N B F R, < and >, and the
// channel names in its header.
#include <string>

#include "analyzer/listing/state_listing.h"
#include "analyzer/search/find_again.h"
#include "analyzer/views/channel_names.h"
#include "analyzer/views/decoded_rows.h"
#include "analyzer/views/sample_marker.h"
#include "platform/decode/decode.h"
#include "platform/simboard/simboard.h"
#include "tests/listing/listing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::state;

// Bit 0 is set on 4094..4096 and 4100..4101.
class ListingKeysTest : public ListingPagesTest {
protected:
    // The base SetUp has to run first: it loads the start values, whose ramp samples this fill
    // then replaces. Two runs of several rows let a key that stops at each matching row be told
    // from one that stops where a run begins.
    void SetUp() override {
        ListingPagesTest::SetUp();
        fill_samples(0x0000);
        for (int i : {4094, 4095, 4096, 4100, 4101}) state.samples[static_cast<std::size_t>(i)] = 0x0001;
    }
    std::vector<int> marked() const {
        std::vector<int> out;
        for (const ListingPage& p : pages) out.push_back(p.marked);
        return out;
    }
};

TEST_F(ListingKeysTest, TFiveAndTheKeypadCentreGoBackToTheTriggerGToTheMarker) {
    // Home first moves the page to top 1, because the opening page already has top 4082 and a key
    // that did nothing would pass. 4082 is 4094 - 12, which puts the trigger in the 13th row.
    for (KeyCode back : {key::from_char('t'), key::from_char('5'), key::Center}) {
        console.push_key(key::Home);
        console.push_key(back);
        run();
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_EQ(pages[1].top, 1);
        EXPECT_EQ(pages[2].top, 4082) << std::hex << back;
    }
    console.type("G"); // no marker yet: the page stays
    run();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[1].top, 4082);
    analyzer::set_marker(6000);
    console.push_key(key::Home);
    console.type("g");
    run();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2].top, 6000 - 12);
}

TEST_F(ListingKeysTest, NAndBFindWhereThePatternBeginsFAndREveryRowThatMatches) {
    // The opening page has top 4082, so its row 13 is 4094. N then skips 4095 and 4096, which
    // continue the same run, while R from 4100 visits 4096, 4095 and 4094 in turn.
    push_search("S" + std::string(15, 'X') + "1", 'F'); // from row 13, 4094 itself
    console.type("N");  // 4100
    console.type("N "); // nothing after: NOT FOUND, the page stays
    console.type("RRR"); // 4096, 4095, 4094
    console.type("F");   // 4095
    console.type("B");   // 4094, where the pattern begins
    console.type("FFFF"); // 4095, 4096, 4100, 4101
    run();
    EXPECT_EQ(marked(), (std::vector<int>{-1, 4094, 4100, 4100, 4096, 4095, 4094, 4095, 4094, 4095, 4096, 4100, 4101}));
}

TEST_F(ListingKeysTest, NamedChannelsStandInTheHeaderOverTheDigits) {
    ScratchDir dir;
    dir.write_file("JEXLOGIC.NAM", "4 RX\n5 SCLK\n15 LAST\n");
    run();
    EXPECT_EQ(console.line(0), "CLOCK      TIME      DATA   4=RX 5=SCLK 15=LAST");
    state.clock_code = 1;
    run();
    EXPECT_EQ(console.line(0), "CLOCK     DATA   4=RX 5=SCLK 15=LAST");
    dir.write_file("JEXLOGIC.NAM", "0 A_LONG_NAME\n1 B_LONG_NAME\n2 C_LONG_NAME\n3 D_LONG_NAME\n4 E_LONG_NAME\n");
    state.clock_code = 7;
    run();
    // Three names end at column 69; a fourth with its blank would need 83.
    EXPECT_EQ(console.line(0), "CLOCK      TIME      DATA   0=A_LONG_NAME 1=B_LONG_NAME 2=C_LONG_NAME") << "as many as fit";
    // The names are global and outlive the test, so they are emptied here to keep them out of
    // later headers.
    analyzer::channel_names = {};
}

// < and > go from one annotation of the decode column to the next, marking its row.
TEST_F(ListingKeysTest, AngleBracketsStepThroughTheDecodeColumn) {
    if (!decode::decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    state.clock_code = 5;
    analyzer::update_sample_period();
    for (std::size_t i = 0; i < state.samples.size(); ++i) state.samples[i] = simboard::signal_inputs(i * 200, 16);
    console.type("d");
    // More Backspaces than the line needs, so that whatever it holds is gone before the new text
    // is typed.
    for (int i = 0; i < 130; ++i) console.push_key(key::Backspace);
    console.type("uart:rx=D4:baudrate=115200:format=ascii");
    console.push_key(key::Enter);
    // The keys '.' and ',' count as '>' and '<' without Shift: three steps forward, then two back.
    console.type(">>.<,");
    run();
    std::vector<int> rows;
    for (int i = 0; i < 8192; ++i)
        if (analyzer::decode_column_text(i)) rows.push_back(i);
    ASSERT_GT(rows.size(), 3u);
    int at = 4094;
    std::vector<int> expected = {-1}; // the page the decode left
    for (int k = 0; k < 5; ++k) {
        const bool forward = k < 3;
        int next = at;
        // Rows ascend, so forward keeps the first row above at and backward the last one below it.
        // With rows 10, 20, 30, forward from 15 gives 20 and backward from 25 gives 20. With no
        // row on that side, at stays.
        for (int r : rows)
            if (forward ? r > at && next == at : r < at) next = r;
        at = next;
        expected.push_back(at);
    }
    const std::vector<int> all = marked();
    ASSERT_GE(all.size(), expected.size());
    // Only the last six pages are compared, as key reads before the steps may have recorded pages
    // of their own.
    EXPECT_EQ(std::vector<int>(all.end() - static_cast<std::ptrdiff_t>(expected.size()), all.end()), expected);
    // Entering an empty line takes the decoder setting away again, so that it does not reach the
    // next test.
    console.type("d");
    for (int i = 0; i < 130; ++i) console.push_key(key::Backspace);
    console.push_key(key::Enter);
    run();
}

} // namespace
} // namespace jex::testing
