/*
 * Drives the console's input and output functions with queued keystrokes and checks what they
 * return, what the screen shows and how many keys are left. Keys are queued before the call that
 * reads them, and a test's calls share one queue and one screen, so their order matters. An
 * extended key read as characters comes in two parts, zero and then its scan code, and several
 * tests turn on who takes the second part. The last test converts hex text directly, without the
 * console.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/line_input.h"
#include "tests/support/fixtures.h"

namespace jex {
namespace {

using ConsoleOps = testing::ConsoleTest;

TEST_F(ConsoleOps, ReadCharSplitsExtendedKeysAndReadKeyLeavesTheScanCode) {
    console.push_keys({key::F1, key::from_char('a'), key::Esc, key::Home, key::F2});
    EXPECT_EQ(read_char(), 0);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_char(), 0x3B);
    EXPECT_EQ(read_char(), 'a');
    EXPECT_EQ(read_char(), 27);
    EXPECT_EQ(read_char(), 0); // Home: its scan code waits ...
    EXPECT_EQ(read_key(), key::F2); // ... while the BIOS read goes past it
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_char(), 0x47);
    EXPECT_FALSE(key_waiting());
}

TEST_F(ConsoleOps, PrintFormattedAndLongOutput) {
    // Each tab moves on eight columns, so three give the 24 blanks expected. The 1000 letters then
    // fill rows 1 to 12 with 80 each (960) and leave 40 for row 13.
    print_formatted("\t\t\tF2  - trigger valid for %d clock(s)\n", 2);
    EXPECT_EQ(console.line(0), std::string(24, ' ') + "F2  - trigger valid for 2 clock(s)");
    std::string long_text(1000, 'q');
    print_formatted("%s", long_text.c_str());
    EXPECT_EQ(console.line(1), std::string(80, 'q'));
    EXPECT_EQ(console.line(13), std::string(40, 'q'));
}

TEST_F(ConsoleOps, WordInputEchoesEditsSkipsBlankLinesAndCuts) {
    // Two blank lines are skipped, which puts the echo on row 2. Backspace takes the b and Left
    // changes nothing, so the line reads "  acd efg". The word starts after the blanks and ends at
    // the next one.
    console.type("\n   \n  ab");
    console.push_keys({key::Backspace, key::Left});
    console.type("cd efg\n");
    char name[128];
    read_input_word(name, sizeof name);
    EXPECT_STREQ(name, "acd");
    EXPECT_EQ(console.line(2), "  acd efg") << "the typed line is echoed as edited";
    EXPECT_EQ(console.keys_left(), 0u);

    console.type(std::string(200, 'w') + "\n");
    // A word that is too long is cut, not refused: 127 characters and the terminator fill the 128
    // bytes, and "abc" fills the 4 below.
    read_input_word(name, sizeof name);
    EXPECT_EQ(std::strlen(name), 127u);
    char small[4];
    console.type("abcdef\n");
    read_input_word(small, sizeof small);
    EXPECT_STREQ(small, "abc");
}

TEST_F(ConsoleOps, EscClearsTheLineBeingTyped) {
    console.type("wrong");
    console.push_key(key::Esc);
    console.type("right\n");
    char name[16];
    read_input_word(name, sizeof name);
    EXPECT_STREQ(name, "right");
    EXPECT_EQ(console.line(0), "right");
}

// A name keeps its bytes as typed; the screen shows a character beyond ASCII as the \xNN of its
// bytes, and Backspace takes a whole character and its echo back.
TEST_F(ConsoleOps, NameInputKeepsEveryByteAndEditsWholeCharacters) {
    const std::string utf8_name = "caf\xC3\xA9.cap";
    // Bytes from 0x80 up are queued as bare codes without a scan code. The cast comes first
    // because a plain char may be negative and would fail the comparison.
    for (char c : utf8_name) console.push_key(static_cast<std::uint8_t>(c) >= 0x80 ? static_cast<std::uint8_t>(c) : key::from_char(c));
    console.push_key(key::Enter);
    char name[128];
    EXPECT_EQ(read_input_name(name, sizeof name), NameInput::entered);
    EXPECT_EQ(std::string(name), utf8_name);
    EXPECT_EQ(console.line(0), "caf\\xc3\\xa9.cap");

    console.screen().clear();
    console.type("ab");
    // Three bytes echo as twelve cells, four for each \xNN, and one Backspace must remove them
    // all.
    console.push_keys({0x00E2, 0x0082, 0x00AC, key::Backspace}); // the euro sign, taken back
    console.type("c\n");
    EXPECT_EQ(read_input_name(name, sizeof name), NameInput::entered);
    EXPECT_STREQ(name, "abc");
    EXPECT_EQ(console.line(0), "abc");

    console.screen().clear();
    console.push_keys({0x00C3, 0x00BC, key::Backspace, key::Backspace}); // more Backspace than typed
    console.type("x\n");
    EXPECT_EQ(read_input_name(name, sizeof name), NameInput::entered);
    EXPECT_STREQ(name, "x");
    EXPECT_EQ(console.line(0), "x");
}

TEST_F(ConsoleOps, NameInputGivesUpOnEscOnAnEmptyLineAndRefusesWhatItCannotHold) {
    // The starting text shows that a cancelled input leaves the buffer alone.
    char name[16] = "kept";
    console.push_key(key::Esc);
    EXPECT_EQ(read_input_name(name, sizeof name), NameInput::cancelled);
    console.type("\n");
    console.push_key(key::Esc); // on the line that follows a skipped empty one
    EXPECT_EQ(read_input_name(name, sizeof name), NameInput::cancelled);
    console.type("typo");
    console.push_keys({key::Esc, key::Esc}); // the first clears the line, the second gives up
    EXPECT_EQ(read_input_name(name, sizeof name), NameInput::cancelled);
    EXPECT_STREQ(name, "kept");

    // Fifteen characters and the terminator just fill the 16 bytes, and the rest of the line is
    // dropped. The sixteen of the next name do not fit: it is refused instead of cut, and the
    // buffer keeps the earlier name.
    console.type("exactly15chars. rest\n");
    EXPECT_EQ(read_input_name(name, sizeof name), NameInput::entered);
    EXPECT_STREQ(name, "exactly15chars.");
    console.type("sixteen.chars.xx\n");
    EXPECT_EQ(read_input_name(name, sizeof name), NameInput::too_long);
    EXPECT_STREQ(name, "exactly15chars.");
    char big[256];
    console.type(std::string(130, 'w') + "\n"); // longer than the editor's line
    EXPECT_EQ(read_input_name(big, sizeof big), NameInput::too_long);
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(ConsoleOps, KeystrokeReadsTakeWholeKeys) {
    console.push_keys({key::Home, key::from_char('a')});
    EXPECT_EQ(read_keystroke_char(), 0);
    EXPECT_EQ(read_keystroke_char(), 'a');
    console.push_keys({key::F1, key::from_char('b')});
    EXPECT_EQ(read_char(), 0);              // F1 split: 0x3B held back ...
    EXPECT_EQ(read_keystroke_char(), 'b');  // ... and dropped as part of a key already taken
    console.push_keys({0x00C3, 0x00B8, key::from_char('c')}); // "ø" as two bytes: one keystroke
    wait_for_any_key();
    EXPECT_EQ(read_keystroke_char(), 'c');
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(ConsoleOps, HexInputKeepsTheValueWhenRejected) {
    std::uint16_t value = 0x00FF;
    console.type("xyz\n");
    read_input_hex(value);
    EXPECT_EQ(value, 0x00FF);
    console.type("\n 123 rest\n");
    // The blank line is skipped, and "123" is read as hex, so the value is 0x0123 and not 123.
    read_input_hex(value);
    EXPECT_EQ(value, 0x0123);
    EXPECT_EQ(console.keys_left(), 0u) << "the rest of the line is discarded";
}

TEST(LineInput, HexConversions) {
    struct Case {
        const char* line;
        line_input::Field field;
        std::uint16_t value;
    };
    // Only the low 16 bits are kept, so 12345 gives 0x2345 and -1 gives 0xFFFF. "0xg" converts its
    // leading 0 and stops there, while "g1" has no digit to start with and is rejected. The 7 put
    // in beforehand must survive each rejected or blank field.
    for (Case c : {Case{"1ff", line_input::Field::converted, 0x01FF}, {"0x1F", line_input::Field::converted, 0x1F},
                   {"  AbC", line_input::Field::converted, 0xABC}, {"12345", line_input::Field::converted, 0x2345},
                   {"-1", line_input::Field::converted, 0xFFFF}, {"0xg", line_input::Field::converted, 0},
                   {"g1", line_input::Field::rejected, 7}, {"+", line_input::Field::rejected, 7},
                   {"", line_input::Field::blank, 7}, {" \t ", line_input::Field::blank, 7},
                   {"fffffffffffffffffffff", line_input::Field::converted, 0xFFFF}}) {
        SCOPED_TRACE(c.line);
        std::uint16_t value = 7;
        EXPECT_EQ(line_input::convert_hex(c.line, value), c.field);
        EXPECT_EQ(value, c.value);
    }
}

} // namespace
} // namespace jex
