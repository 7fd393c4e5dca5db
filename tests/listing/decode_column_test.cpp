// The protocol column of the state listing: D, the stack prompt, the column, its errors.
#include <string>
#include <vector>

#include "analyzer/listing/state_listing.h"
#include "analyzer/views/decoded_rows.h"
#include "platform/decode/decode.h"
#include "platform/simboard/simboard.h"
#include "tests/listing/listing_fixture.h"

namespace jex::testing {
namespace {

using analyzer::state;

// The simulated board's inputs at 40 MHz / 8: an SPI burst starts 1 us in.
class DecodeColumnTest : public ListingTest {
protected:
    void SetUp() override {
        ListingTest::SetUp();
        state.clock_code = 5;
        analyzer::update_sample_period();
        for (std::size_t i = 0; i < state.samples.size(); ++i) state.samples[i] = simboard::signal_inputs(i * 200, 16);
        console.on_read = [this](const screen::ScriptBackend& b) { screens.push_back(b.text()); };
        // A column left by an earlier test goes: every test starts from the plain listing.
        push_decode("");
        console.push_key(key::Esc);
        analyzer::show_state_listing();
        screens.clear();
    }

    // D, then Backspace over the prefilled line when asked, the text and Enter.
    void push_decode(const std::string& line, bool clear_first = true) {
        console.type("d");
        if (clear_first)
            for (int i = 0; i < 130; ++i) console.push_key(key::Backspace);
        console.type(line);
        console.push_key(key::Enter);
    }

    static std::string row(const std::string& screen, int n) {
        std::size_t at = 0;
        for (int i = 0; i < n; ++i) at = screen.find('\n', at) + 1;
        return screen.substr(at, screen.find('\n', at) - at);
    }

    std::vector<std::string> screens; // the screen at every key read
};

TEST_F(DecodeColumnTest, ColumnShowsTheAnnotationStartingAtEachRow) {
    if (!decode::decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    push_decode("spi:clk=D5:mosi=D6:cs=D7 -A spi=mosi-bits");
    console.push_key(key::Home);
    console.push_key(key::Esc);
    analyzer::show_state_listing();
    expect_golden(screens.back(), "tests/listing/golden/decode_column_spi_bits.txt");
}

TEST_F(DecodeColumnTest, DefaultIsTheTopDecodersDataRow) {
    if (!decode::decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    push_decode("spi:clk=D5:mosi=D6:cs=D7");
    console.push_key(key::Home);
    console.push_key(key::Esc);
    analyzer::show_state_listing();
    // Bytes, not bits: the first byte of the first burst (0x9F) at its first clock edge.
    EXPECT_EQ(row(screens.back(), 13), "-4081   -816.200     0372   0000 0011 0111 0010  9F") << screens.back();
    EXPECT_EQ(row(screens.back(), 18).size(), 47u) << "no bit annotations in the default row";
}

// A UART's rows are "rx-data-bits" before "rx-data": the default must be the characters with
// their framing, not the single bits.
TEST_F(DecodeColumnTest, DefaultForAUartIsItsCharactersNotItsBits) {
    if (!decode::decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    push_decode("uart:rx=D4:baudrate=115200:format=ascii");
    console.push_key(key::Home);
    for (int page = 0; page < 410; ++page) console.push_key(key::PgDn);
    console.push_key(key::Esc);
    analyzer::show_state_listing();
    std::string seen;
    std::string last_page;
    for (const std::string& s : screens) {
        if (s == last_page) continue;
        last_page = s;
        for (int r = 1; r <= 24; ++r) {
            const std::string line = row(s, r);
            if (line.size() <= 49 || line.compare(47, 2, "  ") != 0) continue;
            const std::string cell = line.substr(49);
            if (cell != "Start bit" && cell != "Stop bit") seen += cell; // the row's framing
        }
    }
    ASSERT_GE(seen.size(), 10u) << "characters decoded: " << seen;
    const std::string text = std::string(simboard::uart_text()) + simboard::uart_text();
    // \r and \n show as [0D] and [0A] in ascii format; compare a run of plain characters.
    const std::string run = seen.substr(0, 6);
    EXPECT_NE(text.find(run), std::string::npos) << "column shows \"" << seen << "\"";
}

TEST_F(DecodeColumnTest, PromptIsPrefilledAndAnEmptyLineRemovesTheColumn) {
    if (!decode::decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    push_decode("spi:clk=D5:mosi=D6:cs=D7");
    console.type("d"); // prefilled; Esc leaves the prompt and keeps the column
    console.push_key(key::Esc);
    console.push_key(key::Home);
    push_decode("");
    console.push_key(key::Esc);
    analyzer::show_state_listing();
    bool prefilled = false;
    for (const std::string& s : screens) prefilled |= row(s, 24).rfind("DECODE: spi:clk=D5:mosi=D6:cs=D7", 0) == 0;
    EXPECT_TRUE(prefilled);
    const std::string& last = screens.back();
    for (int r = 1; r <= 24; ++r) EXPECT_LE(row(last, r).size(), 47u) << row(last, r);
}

TEST_F(DecodeColumnTest, ErrorsAreShownAndTheListingStaysAsItWas) {
    if (!decode::decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    const struct {
        const char* line;
        std::int16_t clock_code;
        const char* message;
    } cases[] = {
        {"nosuch", 5, "DECODER ERROR: unknown decoder 'nosuch' - press any key"},
        {"uart:rx=D4:bits=9", 5, "DECODER ERROR: uart has no option 'bits' - press any key"},
        {"i2c:scl=D16:sda=D9", 5, "DECODER ERROR: 'D16' is no channel (D0..D15) - press any key"},
        {"uart:rx=D4", 1, "DECODER ERROR: uart needs a sample rate: the clock is external - press any key"},
        // A stack whose upper decoder cannot read what the one below puts out.
        {"i2c:scl=D8:sda=D9,uart", 5, "DECODER ERROR: uart cannot stack on i2c: no matching in-/output - press any key"},
    };
    for (const auto& c : cases) {
        state.clock_code = c.clock_code;
        screens.clear();
        push_decode(c.line);
        console.type("x"); // the key that takes the message away
        console.push_key(key::Esc);
        analyzer::show_state_listing();
        ASSERT_GE(screens.size(), 3u);
        EXPECT_EQ(row(screens[screens.size() - 2], 24), c.message) << c.line;
        EXPECT_EQ(screens.back(), screens.front()) << c.line << ": the page is drawn again unchanged";
    }
}

// A new capture (F4, a load, each run of the repeat) is decoded again with the stack shown, so
// no annotation of the capture before stays; one the stack fails on loses the column, quietly.
TEST_F(DecodeColumnTest, ANewCaptureIsDecodedAgainWithTheStackShown) {
    if (!decode::decoding_built_in()) GTEST_SKIP() << "built without libsigrokdecode";
    push_decode("spi:clk=D5:mosi=D6:cs=D7");
    console.push_key(key::Esc);
    analyzer::show_state_listing();
    const int first = analyzer::next_column_annotation(0, true);
    ASSERT_GT(first, 0);
    ASSERT_STREQ(analyzer::decode_column_text(first), "9F");
    // One burst later (64 us): the bursts start where they did, the next command first.
    for (std::size_t i = 0; i < state.samples.size(); ++i) state.samples[i] = simboard::signal_inputs(i * 200 + 64000, 16);
    analyzer::decode_again();
    EXPECT_EQ(analyzer::next_column_annotation(0, true), first);
    EXPECT_STREQ(analyzer::decode_column_text(first), "03");
    fill_samples(0x0000); // no burst at all
    analyzer::decode_again();
    EXPECT_EQ(analyzer::next_column_annotation(0, true), -1);
    EXPECT_TRUE(analyzer::decode_column_shown());
    state.clock_code = 1; // an external clock: the SPI decoder does without a rate, the UART not
    push_decode("uart:rx=D4:baudrate=115200");
    console.type("x");
    console.push_key(key::Esc);
    state.clock_code = 5;
    analyzer::show_state_listing();
    state.clock_code = 1;
    const std::size_t keys = console.keys_left();
    analyzer::decode_again();
    EXPECT_FALSE(analyzer::decode_column_shown()) << "the column goes rather than show another capture's";
    EXPECT_EQ(console.keys_left(), keys) << "no message waits for a key";
}

TEST_F(DecodeColumnTest, WithoutTheLibraryDSaysSo) {
    if (decode::decoding_built_in()) GTEST_SKIP() << "built with libsigrokdecode";
    console.type("dx");
    console.push_key(key::Esc);
    analyzer::show_state_listing();
    ASSERT_GE(screens.size(), 3u);
    EXPECT_EQ(row(screens[1], 24), "protocol decoding not built in - press any key");
    EXPECT_EQ(screens.back(), screens.front());
}

} // namespace
} // namespace jex::testing
