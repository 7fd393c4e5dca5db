// Captures loaded from a file, looked at through the views.
#include <string>

#include <gtest/gtest.h>

#include "analyzer/capture_file.h"
#include "analyzer/state_listing.h"
#include "analyzer/timing_view.h"
#include "capture_test_support.h"
#include "console/key_codes.h"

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
