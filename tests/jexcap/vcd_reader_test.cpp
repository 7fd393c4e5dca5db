// Reading value change dumps: channel mapping, values, and hostile input.
#include <string>

#include <gtest/gtest.h>

#include "generated_vcd.h"
#include "jexcap/import/vcd_reader.h"
#include "jexcap_test_support.h"

namespace jexcap::testing {
namespace {

// Ends inside an open $scope, so the text appended to it brings the $var lines, the $upscope and
// the $enddefinitions.
const std::string kHeader = "$timescale 10 ns $end\n$scope module top $end\n";

// A name made of D or ch and a number picks that bit of the sample word, whatever the order of
// declaration: D4 comes first yet lands on bit 4, and ch0 on bit 0. x and z both read as 0.
TEST(VcdReader, NamedChannelsLandOnTheirNumbers) {
    const std::string text = kHeader +
                             "$var wire 1 a D4 $end\n$var wire 1 b ch0 $end\n$var wire 1 @ D15 $end\n"
                             "$upscope $end\n$enddefinitions $end\n"
                             "#0\n$dumpvars 1a 0b x@ $end\n#5 1b z@\n#7 0a 1@\n#9\n";
    RecordingSink dump;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(read_vcd(text, dump, notes, error)) << error;
    EXPECT_DOUBLE_EQ(dump.tick_us, 0.01);
    // A timestamp with no changes after it still counts: #9 only repeats the word before it, which
    // is how a dump marks where its last values end.
    EXPECT_EQ(dump.times, (std::vector<std::int64_t>{0, 5, 7, 9}));
    // Each word is the state once all changes at its timestamp are in, and untouched bits carry
    // over: 1a gives 0x0010, 1b adds bit 0 for 0x0011, then 0a clears bit 4 and 1@ sets bit 15 for
    // 0x8001.
    EXPECT_EQ(dump.words, (std::vector<std::uint16_t>{0x0010, 0x0011, 0x8001, 0x8001}));
}

// At #0, b101 is shorter than the 4-bit bus and is filled with zeros on the left: 0101 shifted to
// bits 1..4 is 0x0A, and clk makes it 0x0B. At #3, b1x10 reads as 1010, so 0x14, plus clk still
// high and the second clk on bit 5: 0x35. The real value r0.5 sets no bit.
TEST(VcdReader, OtherSignalsTakeChannelsInOrderAndVectorsOnePerBit) {
    const std::string text = "$timescale 1ps $end\n$var wire 1 ! clk $end\n$var wire 4 \" bus [3:0] $end\n"
                             "$var wire 1 ! clk_alias $end\n$var reg 1 # clk $end\n$var real 64 $ level $end\n"
                             "$enddefinitions $end\n#0 1! b101 \" 0# r0.5 $\n#3 b1x10 \" 1#\n#4\n";
    RecordingSink dump;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(read_vcd(text, dump, notes, error)) << error;
    // Magnitude and unit are one word here, "1ps", and two in the other headers; both forms must
    // parse. A picosecond is 1e-6 us.
    EXPECT_DOUBLE_EQ(dump.tick_us, 1e-6);
    // clk on 0, bus on 1..4 (bit 0 lowest), the second clk on 5; the alias takes no channel.
    EXPECT_EQ(dump.words, (std::vector<std::uint16_t>{0x000B, 0x0035, 0x0035}));
}

TEST(VcdReader, SeventeenthChannelIsLeftOutWithANote) {
    std::string text = "$timescale 1 us $end\n";
    // Three 8-bit buses ask for 24 channels: bus0 fills 0..7, bus1 fills 8..15, and bus2 finds
    // none left.
    for (int i = 0; i < 3; ++i) text += "$var wire 8 " + std::string(1, static_cast<char>('a' + i)) + " bus" + std::to_string(i) + " $end\n";
    text += "$enddefinitions $end\n#0 b11111111 a b11111111 b b11111111 c\n#1\n";
    RecordingSink dump;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(read_vcd(text, dump, notes, error)) << error;
    // The change to bus2 is still accepted, though its bits go nowhere: a signal left out stays a
    // known identifier and is no error.
    EXPECT_EQ(dump.words.front(), 0xFFFF);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("bus2"), std::string::npos);
}

TEST(VcdReader, HostileInputGivesAClearError) {
    // The error field is a fragment that the message must contain, so the wording around it may
    // change freely.
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    // Has no $enddefinitions, so a case can break off in the header or close it and go wrong among
    // the changes.
    const std::string vars = "$timescale 1 ns $end\n$var wire 1 ! D0 $end\n";
    // Several cases sit just over a bound: timestamp 4611686018427387905 is 2^62 + 1, which still
    // fits a signed 64-bit integer, so it must be refused by the limit and not by overflow; width
    // 1048577 is 2^20 + 1, and the identifier is 1025 bytes against 1024.
    const Case cases[] = {
        {"empty", "", "no $enddefinitions"},
        {"garbage", "hello world", "not a VCD file: it begins with 'hello'"},
        {"garbage after a section", "$date today $end hello", "unexpected 'hello' in the header"},
        {"truncated header", vars + "$var wire 1 \" D1", "$var has no $end"},
        {"no definitions end", vars, "no $enddefinitions"},
        {"truncated vector", vars + "$enddefinitions $end\n#0 b10", "has no identifier"},
        {"truncated comment", vars + "$enddefinitions $end\n#0 $comment never ends", "$comment has no $end"},
        {"scalar without id", vars + "$enddefinitions $end\n#0 1", "has no identifier"},
        {"unknown identifier", vars + "$enddefinitions $end\n#0 1?\n", "unknown identifier '?'"},
        {"unknown vector id", vars + "$enddefinitions $end\n#0 b1 zz\n", "unknown identifier 'zz'"},
        {"huge timestamp", vars + "$enddefinitions $end\n#99999999999999999999999 1!\n", "too large timestamp"},
        {"past the limit", vars + "$enddefinitions $end\n#4611686018427387905\n", "too large timestamp"},
        {"negative timestamp", vars + "$enddefinitions $end\n#-5\n", "bad or too large timestamp"},
        {"backwards", vars + "$enddefinitions $end\n#10 1!\n#9 0!\n", "timestamps go backwards"},
        {"no timestamps", vars + "$enddefinitions $end\n", "no timestamps"},
        {"no timescale", "$var wire 1 ! D0 $end $enddefinitions $end #0", "no $timescale"},
        {"odd timescale", "$timescale 3 ns $end $enddefinitions $end", "unsupported $timescale '3ns'"},
        {"timescale without end", "$timescale 1 ns", "$timescale has no $end"},
        {"no signals", "$timescale 1 ns $end $enddefinitions $end #0", "no $var"},
        {"bad width", "$timescale 1 ns $end $var wire 0 ! D0 $end $enddefinitions $end", "malformed $var"},
        {"huge width", "$timescale 1 ns $end $var wire 99999999999 ! D0 $end $enddefinitions $end",
         "$var 'D0' is 99999999999 bits wide, over the limit of 1048576"},
        {"width just over", "$timescale 1 ns $end $var wire 1048577 ! D0 $end $enddefinitions $end", "over the limit"},
        {"long identifier", "$timescale 1 ns $end $var wire 1 " + std::string(1025, 'i') + " D0 $end", "longer than 1024 bytes"},
        {"word beyond the buffer", vars + "$enddefinitions $end\n#0 b" + std::string(3 << 20, '1'), "a word of more than"},
        {"stray value", vars + "$enddefinitions $end\n#0 q!\n", "unexpected 'q!'"},
    };
    for (const Case& c : cases) {
        RecordingSink dump;
        std::vector<std::string> notes;
        std::string error;
        EXPECT_FALSE(read_vcd(c.text, dump, notes, error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

// Many signals: one table lookup each, and those beyond the 16 channels told in one line.
TEST(VcdReader, HundredThousandSignalsReadWithOneNote) {
    std::string text = "$timescale 1 ns $end\n";
    auto id = GeneratedVcd::id;
    const int count = 100000;
    // The names s0, s1 and so on ask for no channel number, so the first 16 signals take channels
    // 0..15 in order of declaration.
    for (int i = 0; i < count; ++i) text += "$var wire 1 " + id(i) + " s" + std::to_string(i) + " $end\n";
    text += "$enddefinitions $end\n#0\n";
    for (int i = 0; i < count; ++i) text += "1" + id(i) + "\n";
    text += "#1\n0" + id(3) + "\n#2\n";
    RecordingSink dump;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(read_vcd(text, dump, notes, error)) << error;
    // All 16 channels are high at #0; clearing the fourth signal, on bit 3, gives 0xFFF7, which #2
    // repeats.
    EXPECT_EQ(dump.words, (std::vector<std::uint16_t>{0xFFFF, 0xFFF7, 0xFFF7}));
    ASSERT_EQ(notes.size(), 1u);
    // 100000 signals less the 16 with a channel leaves 99984, and s16 is the first of them.
    EXPECT_EQ(notes[0], "99984 signals left out, from 's16' on: all 16 channels are taken");
}

// Bytes of the input come back in messages as they are; escaping is the printer's job, so
// that it happens once, for the whole line (cli_test checks what reaches stderr).
TEST(VcdReader, LongWordsInMessagesAreCut) {
    const std::string text = "$timescale 1 ns $end $var wire 1 ! D0 $end $enddefinitions $end #0 1" + std::string(500, 'q');
    RecordingSink dump;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_FALSE(read_vcd(text, dump, notes, error));
    // Of the 500 bytes the message keeps 40, and the dots stand outside the quotes so they can't
    // be taken for part of the identifier.
    EXPECT_EQ(error, "unknown identifier '" + std::string(40, 'q') + "'...");
}

} // namespace
} // namespace jexcap::testing
