// Reading value change dumps: channel mapping, values, and hostile input.
#include <string>

#include <gtest/gtest.h>

#include "jexcap/vcd_reader.h"

namespace jexcap::testing {
namespace {

const std::string kHeader = "$timescale 10 ns $end\n$scope module top $end\n";

TEST(VcdReader, NamedChannelsLandOnTheirNumbers) {
    const std::string text = kHeader +
                             "$var wire 1 a D4 $end\n$var wire 1 b ch0 $end\n$var wire 1 @ D15 $end\n"
                             "$upscope $end\n$enddefinitions $end\n"
                             "#0\n$dumpvars 1a 0b x@ $end\n#5 1b z@\n#7 0a 1@\n#9\n";
    VcdDump dump;
    std::string error;
    ASSERT_TRUE(read_vcd(text, dump, error)) << error;
    EXPECT_DOUBLE_EQ(dump.tick_us, 0.01);
    EXPECT_EQ(dump.times, (std::vector<std::uint64_t>{0, 5, 7, 9}));
    EXPECT_EQ(dump.words, (std::vector<std::uint16_t>{0x0010, 0x0011, 0x8001, 0x8001}));
}

TEST(VcdReader, OtherSignalsTakeChannelsInOrderAndVectorsOnePerBit) {
    const std::string text = "$timescale 1ps $end\n$var wire 1 ! clk $end\n$var wire 4 \" bus [3:0] $end\n"
                             "$var wire 1 ! clk_alias $end\n$var reg 1 # clk $end\n$var real 64 $ level $end\n"
                             "$enddefinitions $end\n#0 1! b101 \" 0# r0.5 $\n#3 b1x10 \" 1#\n#4\n";
    VcdDump dump;
    std::string error;
    ASSERT_TRUE(read_vcd(text, dump, error)) << error;
    EXPECT_DOUBLE_EQ(dump.tick_us, 1e-6);
    // clk on 0, bus on 1..4 (bit 0 lowest), the second clk on 5; the alias takes no channel.
    EXPECT_EQ(dump.words, (std::vector<std::uint16_t>{0x000B, 0x0035, 0x0035}));
}

TEST(VcdReader, SeventeenthChannelIsLeftOutWithANote) {
    std::string text = "$timescale 1 us $end\n";
    for (int i = 0; i < 3; ++i) text += "$var wire 8 " + std::string(1, static_cast<char>('a' + i)) + " bus" + std::to_string(i) + " $end\n";
    text += "$enddefinitions $end\n#0 b11111111 a b11111111 b b11111111 c\n#1\n";
    VcdDump dump;
    std::string error;
    ASSERT_TRUE(read_vcd(text, dump, error)) << error;
    EXPECT_EQ(dump.words.front(), 0xFFFF);
    ASSERT_EQ(dump.notes.size(), 1u);
    EXPECT_NE(dump.notes[0].find("bus2"), std::string::npos);
}

TEST(VcdReader, HostileInputGivesAClearError) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    const std::string vars = "$timescale 1 ns $end\n$var wire 1 ! D0 $end\n";
    const Case cases[] = {
        {"empty", "", "no $enddefinitions"},
        {"garbage", "hello world", "unexpected 'hello'"},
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
        {"no signals", "$timescale 1 ns $end $enddefinitions $end #0", "no $var"},
        {"bad width", "$timescale 1 ns $end $var wire 0 ! D0 $end $enddefinitions $end", "malformed $var"},
        {"huge width", "$timescale 1 ns $end $var wire 99999999999 ! D0 $end $enddefinitions $end", "malformed $var"},
        {"stray value", vars + "$enddefinitions $end\n#0 q!\n", "unexpected 'q!'"},
    };
    for (const Case& c : cases) {
        VcdDump dump;
        std::string error;
        EXPECT_FALSE(read_vcd(c.text, dump, error)) << c.name;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
}

} // namespace
} // namespace jexcap::testing
