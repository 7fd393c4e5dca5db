// The pure mapping from getch() results to BIOS words.
#include <string>

#include <curses.h>
#include <gtest/gtest.h>

#include "console/key_codes.h"
#include "platform/screen/terminal/key_map.h"

namespace {

using jex::KeyCode;
using jex::terminal::map_key;
namespace key = jex::key;

TEST(KeyMap, KeysWithBiosWords) {
    // A word holds the scan code in its high byte and the character in its low byte: 's' gives
    // 0x1F73, scan 0x1F and character 0x73. Function keys are numbered in blocks of twelve, plain,
    // Shift, Ctrl, Ctrl+Shift and Alt, so KEY_F(22) is 12 + 10, Shift+F10, and KEY_F(58) is 48 +
    // 10, Alt+F10.
    const struct {
        int code;
        KeyCode expected;
    } cases[] = {
        {KEY_F(1), 0x3B00},      {KEY_F(10), 0x4400},     {KEY_F(13), 0x5400}, // Shift+F1
        {KEY_F(22), 0x5D00},     {KEY_F(25), 0x5E00},     {KEY_F(34), 0x6700}, // Ctrl+F10
        {KEY_F(49), 0x6800},     {KEY_F(58), 0x7100},     {KEY_HOME, 0x4700},
        {KEY_UP, 0x4800},        {KEY_PPAGE, 0x4900},     {KEY_LEFT, 0x4B00},
        {KEY_B2, 0x4C00},        {KEY_BEG, 0x4C00},       {KEY_RIGHT, 0x4D00},
        {KEY_END, 0x4F00},       {KEY_DOWN, 0x5000},      {KEY_NPAGE, 0x5100},
        {KEY_IC, 0x5200},        {KEY_DC, 0x5300},        {KEY_A1, 0x4700},
        {KEY_C3, 0x5100},        {27, 0x011B},            {10, 0x1C0D},
        {13, 0x1C0D},            {KEY_ENTER, 0x1C0D},     {KEY_BACKSPACE, 0x0E08},
        {127, 0x0E08},           {8, 0x0E08},             {9, 0x0F09},
        {KEY_BTAB, 0x0F00},      {'s', 0x1F73},           {'S', 0x1F53},           {'1', 0x0231},
        {' ', 0x3920},           {'~', 0x297E},           {'0', 0x0B30},
    };
    for (const auto& c : cases) EXPECT_EQ(map_key(c.code), c.expected) << "code " << c.code;
}

TEST(KeyMap, KeysWithoutBiosWordsAreDropped) {
    // Zero means no key. KEY_F(37) is 36 + 1, Ctrl+Shift+F1. The value -1, which is the curses
    // ERR, and values past KEY_MAX must give zero too.
    const int dropped[] = {KEY_F(11), KEY_F(12), KEY_F(23), KEY_F(24), KEY_F(37), KEY_F(46), // F11/F12 of each block, Ctrl+Shift
                           KEY_F(0),  KEY_F(61), KEY_F(63), KEY_RESIZE, KEY_MOUSE, KEY_MAX,  KEY_MAX + 1,
                           0,         1,         3,         31,         -1,        0x7FFFFFFF};
    for (int code : dropped) EXPECT_EQ(map_key(code), 0) << "code " << code;
}

TEST(KeyMap, EveryPrintableCharacterKeepsItsCharacter) {
    // The nonzero scan code sets typed ASCII apart from the raw bytes of the next test.
    for (int c = 0x20; c <= 0x7E; ++c) {
        KeyCode k = map_key(c);
        EXPECT_EQ(key::character(k), c);
        EXPECT_NE(key::scan(k), 0) << "char " << c;
    }
}

TEST(KeyMap, BytesBeyondAsciiArriveAsCharactersWithoutScanCode) {
    // The word equals the byte, so its high half is zero: 0xC3 gives 0x00C3.
    for (int c : {0x80, 0xA9, 0xC3, 0xFF}) EXPECT_EQ(map_key(c), c) << "byte " << c;
}

TEST(KeyMap, ExtraSequencesAreEscapesBoundToKnownKeys) {
    int count = 0;
    // A null sequence ends the table. The count check after the loop keeps an empty table from
    // passing without one comparison.
    for (const auto* k = jex::terminal::extra_keys(); k->sequence; ++k, ++count) {
        EXPECT_EQ(k->sequence[0], '\033');
        EXPECT_NE(map_key(k->code), 0) << k->sequence + 1;
    }
    EXPECT_GT(count, 0);
}

// Application-keypad + and - reach the views as the characters the zoom keys compare.
TEST(KeyMap, KeypadPlusAndMinusAreTheirCharacters) {
    std::string typed;
    for (const auto* k = jex::terminal::keypad_characters(); k->sequence; ++k) {
        EXPECT_EQ(k->sequence[0], '\033');
        EXPECT_EQ(map_key(k->code), jex::key::from_char(static_cast<char>(k->code))) << k->sequence + 1;
        // Collects the characters in table order, so the last check fails on a missing, extra or
        // swapped entry.
        typed += static_cast<char>(k->code);
    }
    EXPECT_EQ(typed, "+-");
}

} // namespace
