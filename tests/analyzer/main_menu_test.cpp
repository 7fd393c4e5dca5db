/*
 * Drives the whole program through scripted keystrokes and compares the screens it shows. run()
 * queues a test's keys plus a closing F10 and records the screen at each read, before the key is
 * taken, so n keys give n + 1 screens and screens[i] is what key i answers. A test that wants no
 * start-up notice must write the configuration file before run(); otherwise the first key goes to
 * that notice. The last test calls the formatting functions directly.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/main_menu.h"
#include "board/board_config.h"
#include "board/registers.h"
#include "console/key_codes.h"
#include "tests/support/fixtures.h"

namespace jex::analyzer {
namespace {

class MainMenuTest : public testing::ConsoleTest {
protected:
    // Runs the whole program until the keys run out at a menu; collects the screen at every read.
    void run(std::initializer_list<KeyCode> keys) {
        console.push_keys(keys);
        console.push_key(key::F10);
        console.on_read = [this](const screen::ScriptBackend& c) { screens.push_back(c.text()); };
        run_analyzer(nullptr);
        // A leftover key means the program ended early or a screen took fewer keystrokes than the
        // test planned.
        EXPECT_EQ(console.keys_left(), 0u);
    }
    testing::ScratchDir dir;
    std::vector<std::string> screens;
};

TEST_F(MainMenuTest, WithoutConfigShowsTheNoticeThenTheDefaultMenu) {
    run({key::from_char(' ')});
    ASSERT_EQ(screens.size(), 2u);
    testing::expect_golden(screens[0], "tests/analyzer/golden/config_notice.txt");
    testing::expect_golden(screens[1], "tests/analyzer/golden/menu_40mhz.txt");
    EXPECT_FLOAT_EQ(state.sample_period, 0.05f);
    EXPECT_EQ(state.samples[0], 0);
    EXPECT_EQ(state.samples[1], 0);
    // The four sample values fit index / 2 in whole numbers: 0 and 1 give 0, 8190 and 8191 give
    // 4095.
    EXPECT_EQ(state.samples[8190], 4095);
    EXPECT_EQ(state.samples[8191], 4095);
    EXPECT_EQ(state.first_valid, 1);
    EXPECT_EQ(state.last_valid, 8191);
}

TEST_F(MainMenuTest, ConfigFileSetsTheClockLineAndNothingIsLatchedAtStartUp) {
    dir.write_file(kConfigFileName, "390\n1\n25.0\n16\n");
    run({});
    ASSERT_EQ(screens.size(), 1u);
    testing::expect_golden(screens[0], "tests/analyzer/golden/menu_25mhz.txt");
    // Port C is written once, with 0xFF: latching needs a strobe bit pulled low there, and no such
    // write may appear.
    EXPECT_EQ(ports::to_string(bus.trace), ports::to_string({ports::W(0x393, 0x82), ports::W(0x390, 0), ports::W(0x392, 0xFF)}));
}

TEST_F(MainMenuTest, F2TogglesBetweenOneAndTwoClocks) {
    dir.write_file(kConfigFileName, "390\n1\n40.0\n16\n");
    run({key::F2, key::F2});
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(console.line(0), "");
    auto f2_line = [&](std::size_t i) {
        std::size_t at = screens[i].find("F2  - ");
        return screens[i].substr(at, screens[i].find('\n', at) - at);
    };
    EXPECT_EQ(f2_line(0), "F2  - trigger valid for 1 clock(s)");
    EXPECT_EQ(f2_line(1), "F2  - trigger valid for 2 clock(s)");
    EXPECT_EQ(f2_line(2), "F2  - trigger valid for 1 clock(s)");
}

TEST_F(MainMenuTest, KeysOutsideTheTableOnlyRedrawTheMenu) {
    dir.write_file(kConfigFileName, "390\n1\n40.0\n16\n");
    run({key::Esc, key::Enter, key::from_char('a'), key::from_char('Q'), key::shift_function(2),
         key::ctrl_function(1), key::alt_function(10), key::shift_function(10), key::Home, 0x8500 /* F11 */});
    // Ten ignored keys and F10. Had Shift+F10 been taken for F10, the program would have ended
    // with keys still queued.
    ASSERT_EQ(screens.size(), 11u);
    for (const auto& s : screens) EXPECT_EQ(s, screens[0]);
    EXPECT_EQ(state.trigger_clocks, 1);
}

TEST_F(MainMenuTest, InfoScreenWaitsForOneKey) {
    dir.write_file(kConfigFileName, "390\n1\n40.0\n16\n");
    run({key::F9, key::F1});
    // F9, then F1 dismisses the screen as one whole keystroke; the menu then takes F10.
    ASSERT_EQ(screens.size(), 3u);
    testing::expect_golden(screens[1], "tests/analyzer/golden/info.txt");
    EXPECT_EQ(screens[2], screens[0]);
}

TEST_F(MainMenuTest, NoticeLineNamesTheChannelCountOfTheConfiguration) {
    dir.write_file(kConfigFileName, "390\n1\n40.0\n8\n");
    run({});
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find(std::string(24, ' ') + "8 channels, 8192 samples per capture\n"), std::string::npos) << screens[0];
}

TEST_F(MainMenuTest, TriggerTextsAndClockTexts) {
    char buffer[40];
    EXPECT_STREQ(format_trigger(0x00FF, 0x00FF, buffer), "XXXX XXXX");
    EXPECT_STREQ(format_trigger(0x00A5, 0x0000, buffer), "1010 0101");
    // A set mask bit prints X whatever the pattern holds: the mask covers bits 7 to 4, and pattern
    // bits 3 to 0 print as 1111.
    EXPECT_STREQ(format_trigger(0x000F, 0x00F0, buffer), "XXXX 1111");
    EXPECT_STREQ(format_trigger(0xFF00, 0x0000, buffer), "0000 0000");
    struct Case {
        std::int16_t code;
        const char* text;
        float period;
    };
    // From code 7 down to 3 the rate halves at each step: 40 MHz / 2 = 20 MHz gives 0.05, and 40 /
    // 32 = 1.25 MHz gives 0.8. The other codes fall back to one undivided oscillator period, 1 /
    // 40 = 0.025.
    for (Case c : {Case{7, " 20.00 Mhz  0.050 uSec", 0.05f}, {6, " 10.00 Mhz  0.100 uSec", 0.1f},
                   {5, "  5.00 Mhz  0.200 uSec", 0.2f}, {4, "  2.50 Mhz  0.400 uSec", 0.4f},
                   {3, "  1.25 Mhz  0.800 uSec", 0.8f}, {1, " EXTERNAL", 0.025f}, {0, " UNKNOWN", 0.025f},
                   {2, " UNKNOWN", 0.025f}, {-9, " UNKNOWN", 0.025f}}) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(format_clock(c.code, buffer), c.text);
        state.clock_code = c.code;
        update_sample_period();
        EXPECT_FLOAT_EQ(state.sample_period, c.period);
    }
}

} // namespace
} // namespace jex::analyzer
