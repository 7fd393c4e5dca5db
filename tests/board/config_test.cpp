#include <string>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "board/board_config.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "tests/support/fixtures.h"

namespace jex {
namespace {

class ConfigTest : public testing::ConsoleTest {
protected:
    testing::ScratchDir dir;
};

TEST_F(ConfigTest, MissingFileShowsOneNoticeTakesOneKeyAndUsesDefaults) {
    board_config = {};
    console.push_keys({key::from_char('q'), key::from_char('z')});
    read_config();
    EXPECT_EQ(console.line(0), "CAN NOT OPEN CONFIG FILE - USING DEFAULTS - PRESS ANY KEY");
    EXPECT_EQ(console.line(1), "");
    EXPECT_EQ(console.keys_left(), 1u);
    EXPECT_EQ(board_ports.port_a, 0x390);
    EXPECT_EQ(board_ports.port_b, 0x391);
    EXPECT_EQ(board_ports.port_c, 0x392);
    EXPECT_EQ(board_ports.port_cntrl, 0x393);
    EXPECT_FLOAT_EQ(board_config.oscillator_mhz, 40.0f);
    EXPECT_EQ(board_config.channel_count, 16);
}

// Only a readable regular file is a configuration: a directory or a pipe (which would stop the
// start-up until something writes to it) counts as missing, with its notice.
TEST_F(ConfigTest, ADirectoryOrAPipeCountsAsMissing) {
    for (const char* kind : {"directory", "pipe"}) {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(kConfigFileName);
        if (std::string(kind) == "directory")
            std::filesystem::create_directory(kConfigFileName);
        else
            ASSERT_EQ(::mkfifo(kConfigFileName, 0666), 0);
        board_config = {};
        console.screen().clear();
        console.push_keys({key::F1, key::from_char('z')});
        ::alarm(10); // a start-up that waits on the pipe ends the test program
        read_config();
        ::alarm(0);
        EXPECT_EQ(console.line(0), "CAN NOT OPEN CONFIG FILE - USING DEFAULTS - PRESS ANY KEY");
        EXPECT_EQ(read_char(), 'z') << "F1 was taken whole: no scan code left over";
        EXPECT_FLOAT_EQ(board_config.oscillator_mhz, 40.0f);
        EXPECT_EQ(board_ports.port_a, 0x390);
    }
}

// A start-up that reads the file before the screen exists: nothing is shown then, read_config
// reads nothing more (the file read ahead is the one in force) and shows only the notice of a
// file that could not be opened, once.
TEST_F(ConfigTest, ReadAheadSaysNothingUntilReadConfigShowsItsNotice) {
    dir.write_file(kConfigFileName, "300\n2\n25.0\n8\n");
    read_config_ahead();
    EXPECT_EQ(console.text().find_first_not_of(" \n"), std::string::npos) << console.text();
    dir.write_file(kConfigFileName, "cf9\n1\n40.0\n16\n"); // changed after the ports were asked for
    read_config();
    EXPECT_EQ(board_ports.port_a, 0x300);
    EXPECT_EQ(board_ports.port_cntrl, 0x306);
    EXPECT_FLOAT_EQ(board_config.oscillator_mhz, 25.0f);
    EXPECT_EQ(console.text().find("CAN NOT OPEN"), std::string::npos);

    std::filesystem::remove(kConfigFileName);
    read_config_ahead();
    EXPECT_EQ(console.text().find("CAN NOT OPEN"), std::string::npos) << "not before the screen is there";
    EXPECT_EQ(board_ports.port_a, 0x390);
    dir.write_file(kConfigFileName, "300\n2\n25.0\n8\n"); // appears too late for this run
    console.push_keys({key::from_char('q'), key::from_char('z')});
    read_config();
    EXPECT_EQ(console.line(0), "CAN NOT OPEN CONFIG FILE - USING DEFAULTS - PRESS ANY KEY");
    EXPECT_EQ(console.keys_left(), 1u);
    EXPECT_EQ(board_ports.port_a, 0x390);
    read_config(); // a later call reads the file again
    EXPECT_EQ(board_ports.port_a, 0x300);
}

struct ConfigCase {
    const char* name;
    std::string contents;
    BoardPorts ports;
    float oscillator;
    int channels;
};

void PrintTo(const ConfigCase& c, std::ostream* out) { *out << c.name; }

class ConfigFileTest : public ConfigTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigFileTest, ReadsPortsOscillatorAndChannels) {
    const ConfigCase& c = GetParam();
    dir.write_file(kConfigFileName, c.contents);
    board_config = {};
    read_config();
    EXPECT_EQ(console.text(), std::string(25, '\n')) << "a file that opens prints nothing";
    EXPECT_EQ(console.reads, 0);
    EXPECT_EQ(board_ports.port_a, c.ports.port_a);
    EXPECT_EQ(board_ports.port_b, c.ports.port_b);
    EXPECT_EQ(board_ports.port_c, c.ports.port_c);
    EXPECT_EQ(board_ports.port_cntrl, c.ports.port_cntrl);
    EXPECT_FLOAT_EQ(board_config.oscillator_mhz, c.oscillator);
    EXPECT_EQ(board_config.channel_count, c.channels);
}

// 127 characters make line 1; the "4" after them is read as line 2.
const std::string kLongFirstLine = "300" + std::string(124, ' ') + "4\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigFileTest,
    ::testing::Values(
        ConfigCase{"Defaults", "390\n1\n40.0\n16\n", {0x390, 0x391, 0x392, 0x393}, 40.0f, 16},
        ConfigCase{"Other", "300\n2\n25.0\n8\n", {0x300, 0x302, 0x304, 0x306}, 25.0f, 8},
        ConfigCase{"HexPrefix", "0x390\n1\n40\n16\n", {0x390, 0x391, 0x392, 0x393}, 40.0f, 16},
        ConfigCase{"Comments", "  2a0 base address\n4 apart\n33.3 MHz crystal\n8 channels\n", {0x2A0, 0x2A4, 0x2A8, 0x2AC}, 33.3f, 8},
        ConfigCase{"FifthLine", "300\n1\n20\n8\n999\nanything\n", {0x300, 0x301, 0x302, 0x303}, 20.0f, 8},
        ConfigCase{"CrLf", "310\r\n1\r\n25.0\r\n8\r\n", {0x310, 0x311, 0x312, 0x313}, 25.0f, 8},
        ConfigCase{"NegativeSpacing", "303\n-1\n40\n16\n", {0x303, 0x302, 0x301, 0x300}, 40.0f, 16},
        ConfigCase{"LongFirstLine", kLongFirstLine + "25.0\n8\n", {0x300, 0x304, 0x308, 0x30C}, 25.0f, 8},
        // Missing or unconvertible lines keep the default of their field.
        ConfigCase{"Empty", "", {0x390, 0x391, 0x392, 0x393}, 40.0f, 16},
        ConfigCase{"TwoLines", "300\n2\n", {0x300, 0x302, 0x304, 0x306}, 40.0f, 16},
        ConfigCase{"Garbage", "zz\nx\n?\n-\n", {0x390, 0x391, 0x392, 0x393}, 40.0f, 16}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace jex
