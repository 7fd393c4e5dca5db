// Captures loaded from a file, looked at through the views.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer/capture/capture_file.h"
#include "analyzer/listing/state_listing.h"
#include "analyzer/main_menu.h"
#include "analyzer/setup/setup_screens.h"
#include "analyzer/timing/timing_view.h"
#include "capture_test_support.h"
#include "console/key_codes.h"
#include "platform/graphics/surface.h"

namespace jex::testing {
namespace {

using analyzer::state;

class LoadedViewsTest : public CaptureTest {
protected:
    void load(const capture::CaptureImage& image) {
        auto file = file_of(image);
        write_bytes(dir.path() / "view.cap", file.data(), file.size());
        analyzer::load_capture("view.cap");
    }
    // The timing view's readout text after the keys (Esc is added).
    std::string readout_after(std::vector<KeyCode> keys) {
        std::string text;
        keys.push_back(key::Esc);
        for (KeyCode k : keys) console.push_key(k);
        console.on_read = [&](const screen::ScriptBackend& b) {
            if (!b.surface()) return;
            for (const auto& t : b.surface()->texts())
                if (t.y == 20) text = t.text;
        };
        analyzer::show_timing();
        console.on_read = nullptr;
        return text;
    }
    // The state listing's screen after the keys (Esc is added).
    std::string listing_after(std::vector<KeyCode> keys) {
        keys.push_back(key::Esc);
        for (KeyCode k : keys) console.push_key(k);
        analyzer::show_state_listing();
        return console.text();
    }
};

TEST_F(LoadedViewsTest, ExternalClockFileDropsTheTimeColumn) {
    auto image = distinct_image();
    image.clock_code = 1;
    load(image);
    console.push_key(key::Esc);
    analyzer::show_state_listing();
    EXPECT_EQ(console.line(0), "CLOCK     DATA");
    EXPECT_EQ(console.text().find("TIME"), std::string::npos);

    image.clock_code = 3;
    load(image);
    console.push_key(key::Esc);
    analyzer::show_state_listing();
    EXPECT_EQ(console.line(0), "CLOCK      TIME      DATA");
}

// A code the clock menu does not offer names no clock: the menu says UNKNOWN, the views show no
// times (as for the external clock) and a save writes the code back as it came.
TEST_F(LoadedViewsTest, AnUnofferedClockCodeShowsNoTimesAndIsSavedAsLoaded) {
    for (std::int16_t code : {0, 2, 8, 9, 15, -1, 300}) {
        SCOPED_TRACE(code);
        auto image = distinct_image();
        image.clock_code = code;
        load(image);
        console.push_key(key::F10);
        analyzer::main_menu();
        EXPECT_NE(console.text().find("F3  - clock  UNKNOWN"), std::string::npos);
        EXPECT_EQ(listing_after({}).substr(0, 14), "CLOCK     DATA");
        const std::string readout = readout_after({});
        EXPECT_EQ(readout.find('.'), std::string::npos) << readout;
        EXPECT_EQ(readout.substr(0, 5), "   +0");
        analyzer::save_capture("again.cap");
        EXPECT_EQ(read_bytes(dir.path() / "again.cap"), file_of(image));
    }
}

// The same sample has the same time in the listing and in the timing readout: at 10 MHz with
// the oscillator / 32, clock -4093 is -13097.600 us (a float product would give -13097.601).
TEST_F(LoadedViewsTest, ListingAndReadoutGiveTheSameTime) {
    auto image = distinct_image();
    image.oscillator_mhz = 10.0f;
    image.clock_code = 3;
    image.first_valid = 1;
    load(image);
    const std::string listing = listing_after({key::Home});
    EXPECT_NE(listing.find("\n-4093 -13097.600     "), std::string::npos) << listing;
    std::vector<KeyCode> to_index_1 = {key::Home};
    to_index_1.insert(to_index_1.end(), 155, key::Left);
    EXPECT_EQ(readout_after(to_index_1).substr(0, 16), "-4093 -13097.600");
}

// Oscillator values a file can hold but no board has: no line grows past the screen's width,
// so no row wraps into the next and the listing's header stays on top.
TEST_F(LoadedViewsTest, OscillatorExtremesKeepEveryLineOnItsRow) {
    const float values[] = {1e-30f, 1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                            std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            0.0f, -1e-20f, -3e38f};
    for (float mhz : values) {
        for (std::int16_t code : {7, 3}) {
            SCOPED_TRACE(std::to_string(mhz) + " MHz, code " + std::to_string(code));
            auto image = distinct_image();
            image.oscillator_mhz = mhz;
            image.clock_code = code;
            load(image);
            char clock_text[40];
            EXPECT_LE(std::string(analyzer::format_clock(code, clock_text)).size(), 26u) << clock_text;

            console.screen().clear();
            console.push_key(key::F10);
            analyzer::main_menu();
            EXPECT_EQ(console.line(9).substr(24), "F4  - acquire") << console.text();
            console.push_key(key::F1);
            analyzer::select_clock();
            EXPECT_EQ(console.line(8).substr(24, 4), "F6 -") << console.text();

            const std::string listing = listing_after({key::Home});
            EXPECT_EQ(console.line(0), "CLOCK      TIME      DATA");
            for (int row = 1; row < 25; ++row) {
                const std::string line = console.line(row);
                EXPECT_LT(line.size(), 80u) << line;
                EXPECT_EQ(std::stoi(line.substr(0, 5)), 100 + row - 1 - 4094) << line;
            }
            EXPECT_LT(readout_after({}).size(), 80u);
        }
    }
}

// Ranges and codes no acquisition gives; run under the sanitizers, a stray index shows up here.
TEST_F(LoadedViewsTest, HostileRangesStayInsideTheBufferInEveryView) {
    struct Range {
        std::int16_t first, last;
    };
    const Range ranges[] = {{-32768, 32767}, {8191, 0}, {-5, -1}, {9000, 12000}, {0, 8191}, {4094, 4094}};
    const KeyCode keys[] = {key::Home, key::PgUp, key::PgDn, key::End, key::PgDn, key::Center,
                            key::Left, key::Right, key::Home, key::PgUp};
    for (const auto& range : ranges) {
        SCOPED_TRACE(std::to_string(range.first) + ".." + std::to_string(range.last));
        auto image = distinct_image();
        image.first_valid = range.first;
        image.last_valid = range.last;
        image.clock_code = 9;
        load(image);
        for (KeyCode k : keys) console.push_key(k);
        console.push_key(key::Esc);
        analyzer::show_state_listing();
        for (KeyCode k : keys) console.push_key(k);
        console.push_key(key::Esc);
        analyzer::show_timing();
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(state.first_valid, range.first); // the views only read
    }
}

} // namespace
} // namespace jex::testing
