/*
 * Runs the trigger editor and the clock menu on scripted keys, then checks the stored state and
 * the screen left behind. Keys must be queued before the screen function is called, and each
 * script needs a key that ends the screen: Enter for the editor, one of F1 to F6 for the clock
 * menu. The editor changes trigger_pattern and trigger_mask together, and a set mask bit shows as
 * X.
 */
#include <string>

#include <gtest/gtest.h>

#include "analyzer/analyzer_state.h"
#include "analyzer/main_menu.h"
#include "analyzer/setup/setup_screens.h"
#include "console/key_codes.h"
#include "tests/support/fixtures.h"

namespace jex::analyzer {
namespace {

class SetupScreensTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        set_start_values();
        update_sample_period();
    }
    std::string field() const { return console.line(4).substr(33); }
    int cursor() const { return console.model().cursor_column(); }
};

TEST_F(SetupScreensTest, EditorOpensOnTheStateWithTheCursorOnBitSeven) {
    int cursor_at_first_read = 0;
    console.on_read = [&](const screen::ScriptBackend& c) {
        // Packs column and row into one number; the zero test keeps the first read and ignores
        // later ones.
        if (!cursor_at_first_read) cursor_at_first_read = c.model().cursor_column() * 100 + c.model().cursor_row();
    };
    console.push_key(key::Enter);
    edit_trigger();
    testing::expect_golden(console.text(), "tests/analyzer/golden/trigger_editor.txt");
    EXPECT_EQ(cursor_at_first_read, 34 * 100 + 5);
}

TEST_F(SetupScreensTest, TypingEightDigitsFillsTheFieldAndStaysOnTheLast) {
    console.type("10101010");
    console.push_key(key::Enter);
    edit_trigger();
    EXPECT_EQ(state.trigger_pattern, 0x00AA);
    EXPECT_EQ(state.trigger_mask, 0x0000);
    EXPECT_EQ(field(), "1010 1010");
    EXPECT_EQ(cursor(), 34 + 8);
}

TEST_F(SetupScreensTest, TypingOnTheLastDigitOverwritesBitZero) {
    console.type("00000000");
    // The cursor already rests on bit 0 and does not advance, so the 1 and then the X both land
    // there.
    console.type("1X");
    console.push_key(key::Enter);
    edit_trigger();
    EXPECT_EQ(state.trigger_pattern, 0x0001);
    EXPECT_EQ(state.trigger_mask, 0x0001);
    EXPECT_EQ(field(), "0000 000X");
}

TEST_F(SetupScreensTest, LeftAndRightSkipTheGapAndStopAtTheEnds) {
    state.trigger_pattern = 0x0000;
    state.trigger_mask = 0x0000;
    // Left on the first digit does nothing; four Rights reach bit 3; Left goes back over the gap.
    console.push_keys({key::Left, key::Right, key::Right, key::Right, key::Right, key::Left});
    console.type("1");           // bit 4
    console.push_key(0x4B34);    // keypad 4 with NumLock: '4' with the Left scan code
    console.push_key(0x4B34);
    console.type("x");           // bit 5 as X
    for (int i = 0; i < 12; ++i) console.push_key(0x4D36); // keypad 6 acts as Right, stops at bit 0
    console.type("1");
    console.push_keys({key::Esc, key::from_char('a'), key::F1, key::Enter});
    edit_trigger();
    EXPECT_EQ(field(), "00X1 0001");
    // Bit 5 counts in the pattern too, because X sets both words: 0x20 + 0x10 + 0x01 = 0x31.
    EXPECT_EQ(state.trigger_pattern, 0x0031);
    EXPECT_EQ(state.trigger_mask, 0x0020);
    EXPECT_EQ(cursor(), 34 + 8);
}

TEST_F(SetupScreensTest, XOnAZeroBitSetsPatternAndMaskAndUpperBytesStayUntouched) {
    state.trigger_pattern = 0xAB00;
    state.trigger_mask = 0xCD00;
    console.type("0X");
    console.push_key(key::Enter);
    edit_trigger();
    EXPECT_EQ(state.trigger_pattern, 0xAB40);
    EXPECT_EQ(state.trigger_mask, 0xCD40);
}

TEST_F(SetupScreensTest, ClockMenuIgnoresEverythingButF1ToF6) {
    console.push_keys({key::Esc, key::from_char('q'), key::F7, key::F8, key::F9, key::F10, key::Enter,
                       key::shift_function(1), key::F5});
    select_clock();
    // An empty queue shows that no key before F5 ended the menu, Shift+F1 included.
    EXPECT_EQ(console.keys_left(), 0u);
    testing::expect_golden(console.text(), "tests/analyzer/golden/clock_menu.txt");
    EXPECT_EQ(state.clock_code, 3);
    EXPECT_FLOAT_EQ(state.sample_period, 0.8f);
}

TEST_F(SetupScreensTest, EachClockKeyStoresItsCode) {
    struct Case {
        KeyCode key;
        std::int16_t code;
    };
    // The codes skip 2, so F6 stores 1. The last case carries '5' in its low byte and must still
    // be recognised by its scan code.
    for (Case c : {Case{key::F1, 7}, {key::F2, 6}, {key::F3, 5}, {key::F4, 4}, {key::F5, 3}, {key::F6, 1},
                   {0x3F35 /* scan code of F5, any low byte */, 3}}) {
        console.push_key(c.key);
        select_clock();
        EXPECT_EQ(state.clock_code, c.code);
    }
}

TEST_F(SetupScreensTest, MainMenuReachesBothScreensAndShowsTheResult) {
    // F6 answers the clock menu opened by F3; F1 is then read by the main menu again and opens the
    // editor. The five bits not typed keep their starting X.
    console.push_keys({key::F3, key::F6, key::F1});
    console.type("1x0");
    console.push_keys({key::Enter, key::F10});
    main_menu();
    EXPECT_NE(console.text().find("F1  - trigger 1X0X XXXX"), std::string::npos);
    EXPECT_NE(console.text().find("F3  - clock  EXTERNAL"), std::string::npos);
}

} // namespace
} // namespace jex::analyzer
