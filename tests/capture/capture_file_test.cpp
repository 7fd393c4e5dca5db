// Saving and loading captures through the analyzer's file menu and its two operations.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "analyzer/capture/capture_file.h"
#include "analyzer/main_menu.h"
#include "board/board_config.h"
#include "capture_test_support.h"
#include "console/key_codes.h"

namespace jex::testing {
namespace {

using analyzer::state;

// The size is a 512-byte header block plus 8192 samples of two bytes: 512 + 16384 = 16896. All
// values are little-endian. The header holds the oscillator as a float (40.0), then 16-bit fields:
// clock code 7, trigger pattern 0xFF, trigger mask 0xFF, trigger clocks 1, first valid 1 and last
// valid 8191.
TEST_F(CaptureTest, StartUpStateSavesTheExactHeaderAndTheRamp) {
    analyzer::save_capture("start.cap");
    auto bytes = read_bytes(dir.path() / "start.cap");
    ASSERT_EQ(bytes.size(), 16896u);
    const std::uint8_t header[16] = {0x00, 0x00, 0x20, 0x42, 0x07, 0x00, 0xFF, 0x00,
                                     0xFF, 0x00, 0x01, 0x00, 0x01, 0x00, 0xFF, 0x1F};
    EXPECT_EQ(0, std::memcmp(bytes.data(), header, sizeof header));
    for (std::size_t i = 16; i < 512; ++i) ASSERT_EQ(bytes[i], 0) << "reserved byte " << i;
    // The start-up ramp rises by one every two samples, low byte first: sample 8191 is 4095,
    // stored as 0xFF 0x0F.
    for (std::size_t i = 0; i < 8192; ++i) {
        ASSERT_EQ(bytes[512 + 2 * i], (i / 2) & 0xFF) << "sample " << i;
        ASSERT_EQ(bytes[513 + 2 * i], (i / 2) >> 8) << "sample " << i;
    }
    EXPECT_EQ(console.text().find("PRESS ANY KEY"), std::string::npos);
}

TEST_F(CaptureTest, SaveLoadSaveGivesTheSameFileWithTheReservedBlockZeroed) {
    auto original = file_of(distinct_image());
    auto with_junk = original;
    // Fills the block after the 16 header bytes with a pattern. A load must ignore it and a save
    // must write zeros there, so the output equals the original and not the file that was loaded.
    for (std::size_t i = 16; i < 512; ++i) with_junk[i] = static_cast<std::uint8_t>(i * 31 + 1);
    write_bytes(dir.path() / "in.cap", with_junk.data(), with_junk.size());

    analyzer::load_capture("in.cap");
    analyzer::save_capture("out.cap");
    EXPECT_EQ(read_bytes(dir.path() / "out.cap"), original);
    // The second round shows that a file written by save_capture loads back without loss, not just
    // one built by the test's own encoder.
    analyzer::load_capture("out.cap");
    analyzer::save_capture("again.cap");
    EXPECT_EQ(read_bytes(dir.path() / "again.cap"), original);
}

// The sample values start at 0xA000, far from the start-up ramp, so a field or sample that the
// load skipped would show. The period is not stored in the file: clock code 4 divides the
// oscillator by 16, which gives 16 / 25 = 0.64 us.
TEST_F(CaptureTest, LoadSetsEveryFieldAndTheOscillatorAndRederivesThePeriod) {
    auto image = distinct_image();
    auto file = file_of(image);
    write_bytes(dir.path() / "c.cap", file.data(), file.size());
    analyzer::load_capture("c.cap");
    EXPECT_EQ(board_config.oscillator_mhz, 25.0f);
    EXPECT_EQ(state.clock_code, 4);
    EXPECT_EQ(state.trigger_pattern, 0x12A5);
    EXPECT_EQ(state.trigger_mask, 0x3400);
    EXPECT_EQ(state.trigger_clocks, 2);
    EXPECT_EQ(state.first_valid, 100);
    EXPECT_EQ(state.last_valid, 8000);
    EXPECT_EQ(state.samples, image.samples);
    EXPECT_FLOAT_EQ(state.sample_period, 16.0f / 25.0f);
}

// The whole road from the main menu: F7, F2, a name, and the menu drawn again from the load.
TEST_F(CaptureTest, MenuShowsLoadedClockAndTriggerClocksUntilF2) {
    auto image = distinct_image();
    // Clock code 3 divides by 32, so 40 MHz becomes 1.25 MHz and a period of 32 / 40 = 0.8 us, the
    // two numbers the menu must show.
    image.oscillator_mhz = 40.0f;
    image.clock_code = 3;
    image.trigger_clocks = 5;
    auto file = file_of(image);
    write_bytes(dir.path() / "slow.cap", file.data(), file.size());

    console.push_keys({key::F7, key::F2});
    // Blanks and newlines before the name are skipped, and the newline after it ends the entry.
    // The F10 pushed next leaves the main menu, which would otherwise ask for a key the script
    // does not have.
    console.type("  \n\n   slow.cap\n");
    console.push_key(key::F10);
    analyzer::main_menu();
    EXPECT_EQ(state.clock_code, 3);
    EXPECT_FLOAT_EQ(state.sample_period, 0.8f);
    std::string menu = console.text();
    EXPECT_NE(menu.find("F3  - clock   1.25 Mhz  0.800 uSec"), std::string::npos) << menu;
    EXPECT_NE(menu.find("trigger valid for 5 clock(s)"), std::string::npos) << menu;

    // The loaded count of 5 is still in the state when the menu opens again; F2 puts it back to 1.
    console.push_keys({key::F2, key::F10});
    analyzer::main_menu();
    EXPECT_NE(console.text().find("trigger valid for 1 clock(s)"), std::string::npos);
}

TEST_F(CaptureTest, FileMenuSavesUnderTheTypedWord) {
    console.push_key(key::F1);
    // The name is the first word of the input. The rest of the line is dropped and must not end up
    // in the file name.
    console.type("\n  my.cap  rest of line\n");
    analyzer::file_menu();
    std::string screen = console.text();
    EXPECT_NE(screen.find("JEX LOGIC ANALYZER FILE MENU"), std::string::npos);
    EXPECT_NE(screen.find("F1  - SAVE DATA FILE"), std::string::npos);
    EXPECT_NE(screen.find("F2  - LOAD DATA FILE"), std::string::npos);
    EXPECT_NE(screen.find("F10 - CANCEL"), std::string::npos);
    // The prompt says that the name ends at the first blank.
    EXPECT_NE(screen.find(std::string(24, ' ') + "enter file name (one word) :"), std::string::npos) << screen;
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "my.cap"), 16896u);
}

TEST_F(CaptureTest, FileMenuLeavesOnAnyOtherKeyWithoutAPrompt) {
    const KeyCode others[] = {key::F10, key::Esc, key::Enter, key::F3, key::shift_function(1), key::alt_function(2),
                              key::from_char('s'), key::from_char('1')};
    for (KeyCode k : others) {
        console.push_key(k);
        analyzer::file_menu(); // a prompt would run the script dry and throw
        EXPECT_EQ(console.text().find("enter file name"), std::string::npos) << std::hex << k;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(CaptureTest, FileMenuPromptOffersAWayBackAndKeepsOrRefusesNamesWhole) {
    for (KeyCode choice : {key::F1, key::F2}) {
        // Esc at the name prompt cancels both a save and a load. A message waiting for a key would
        // find the script empty and throw.
        console.push_keys({choice, key::Esc});
        analyzer::file_menu(); // back at once: no message, no further key
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    console.push_key(key::F1);
    // Bytes from 0x80 up are pushed as raw codes, here the two UTF-8 bytes of one letter. The cast
    // to an unsigned type comes first because char may be signed, and the comparison with 0x80
    // would then never hold.
    for (char c : std::string("caf\xC3\xA9.cap")) console.push_key(static_cast<std::uint8_t>(c) >= 0x80 ? static_cast<std::uint8_t>(c) : key::from_char(c));
    console.push_key(key::Enter);
    analyzer::file_menu();
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "caf\xC3\xA9.cap"), 16896u);

    console.screen().clear();
    console.push_key(key::F1);
    // This name has 128 characters and is refused whole. Cutting it would save under a name the
    // user did not type, so the folder must still hold just the one file from the step before.
    console.type(std::string(127, 'n') + "x\n");
    console.push_key(key::F1); // dismisses the message
    analyzer::file_menu();
    EXPECT_NE(console.text().find("FILE NAME TOO LONG - PRESS ANY KEY"), std::string::npos) << console.text();
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no file under a cut name";
}

// A file shorter than a capture loads what it holds in full; everything else keeps its value.
TEST_F(CaptureTest, ShortFilesLoadWhatTheyHoldInFull) {
    const auto image = distinct_image();
    const auto full = file_of(image);
    // The lengths fall on and beside field edges: 3 cuts the oscillator, 15 cuts last_valid and 16
    // is a header without samples. 600 holds (600 - 512) / 2 = 44 samples, and 16895 lacks one
    // byte of the last sample, which must then keep its old value.
    for (std::size_t length : {0u, 3u, 15u, 16u, 600u, 16895u}) {
        SCOPED_TRACE(length);
        // The oscillator lives in board_config and not in state, so both are reset; otherwise
        // values from the previous length would pass for loaded ones.
        analyzer::set_start_values();
        use_default_config();
        const auto before = state;
        write_bytes(dir.path() / "short.cap", full.data(), length);
        analyzer::load_capture("short.cap"); // no message: a read_char would throw

        // A value counts as loaded when its end offset lies within the file; half a value changes
        // nothing.
        auto loaded = [&](std::size_t end) { return end <= length; };
        EXPECT_EQ(board_config.oscillator_mhz, loaded(4) ? 25.0f : 40.0f);
        EXPECT_EQ(state.clock_code, loaded(6) ? image.clock_code : before.clock_code);
        EXPECT_EQ(state.trigger_pattern, loaded(8) ? image.trigger_pattern : before.trigger_pattern);
        EXPECT_EQ(state.trigger_mask, loaded(10) ? image.trigger_mask : before.trigger_mask);
        EXPECT_EQ(state.trigger_clocks, loaded(12) ? image.trigger_clocks : before.trigger_clocks);
        EXPECT_EQ(state.first_valid, loaded(14) ? image.first_valid : before.first_valid);
        EXPECT_EQ(state.last_valid, loaded(16) ? image.last_valid : before.last_valid);
        for (std::size_t i = 0; i < 8192; ++i)
            ASSERT_EQ(state.samples[i], loaded(514 + 2 * i) ? image.samples[i] : before.samples[i]) << "sample " << i;
        // The period must match whatever mix of loaded and kept values results. At 15 bytes that
        // is 16 / 25, and for an empty file it comes from the start-up clock code and 40 MHz.
        EXPECT_FLOAT_EQ(state.sample_period, analyzer::clock_divisor(state.clock_code) / board_config.oscillator_mhz);
    }
}

TEST_F(CaptureTest, BytesBeyondTheCaptureAreNotRead) {
    auto file = file_of(distinct_image());
    // Adds 3104 bytes after the 16896 of the capture. They must neither reach the samples nor
    // bring up a message.
    file.resize(20000, 0x55);
    write_bytes(dir.path() / "long.cap", file.data(), file.size());
    analyzer::load_capture("long.cap");
    EXPECT_EQ(state.samples, distinct_image().samples);
}

struct OpenFailure {
    const char* name;
    // True tries a save under the name, false a load.
    bool save;
};

TEST_F(CaptureTest, UnopenableNamesReportAndChangeNothing) {
    std::filesystem::create_directory(dir.path() / "adir");
    // A missing name is tried for loading alone, since a save would simply create it. The
    // directory and the path through a missing folder must fail both ways.
    const OpenFailure cases[] = {
        {"no/such/dir/x.cap", true}, {"no/such/dir/x.cap", false}, {"missing.cap", false},
        {"adir", true},              {"adir", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.save ? " save" : " load"));
        analyzer::set_start_values();
        const auto before = state;
        console.screen().clear();
        // One key is queued to dismiss the message, and the check that none is left shows the
        // message did wait for it.
        console.push_key(key::from_char('x')); // a second read would throw
        if (c.save)
            analyzer::save_capture(c.name);
        else
            analyzer::load_capture(c.name);
        EXPECT_NE(console.text().find("CAN NOT OPEN FILE - PRESS ANY KEY"), std::string::npos);
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(state.samples, before.samples);
        EXPECT_EQ(state.clock_code, before.clock_code);
        EXPECT_EQ(board_config.oscillator_mhz, 40.0f);
    }
    // A failed save must not create the missing folders of its path.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

// Values no acquisition produces are kept as loaded; the texts derived from them stay defined.
TEST_F(CaptureTest, HostileValuesAreKeptRawAndTheClockTextStaysDefined) {
    // The range lies outside the 8192 samples on both sides, yet loading does not clamp it. Clock
    // code 9 counts as a divisor of 1, so the period is 1 / 25 and stays finite, while the menu
    // names the clock UNKNOWN.
    auto image = distinct_image();
    image.first_valid = -300;
    image.last_valid = 30000;
    image.clock_code = 9;
    image.trigger_clocks = -7;
    auto file = file_of(image);
    write_bytes(dir.path() / "hostile.cap", file.data(), file.size());
    analyzer::load_capture("hostile.cap");
    EXPECT_EQ(state.first_valid, -300);
    EXPECT_EQ(state.last_valid, 30000);
    EXPECT_FLOAT_EQ(state.sample_period, 1.0f / 25.0f);
    console.push_key(key::F10);
    analyzer::main_menu();
    EXPECT_NE(console.text().find("F3  - clock  UNKNOWN"), std::string::npos);
    EXPECT_NE(console.text().find("trigger valid for -7 clock(s)"), std::string::npos);
}

} // namespace
} // namespace jex::testing
