// jexcap capture, the built program as a script runs it: its captures are the analyzer's own
// (the same samples as F4 on a fresh simulated board), every output format comes back whole,
// --count numbers its files, --timeout gives up with 3, usage errors give 2, and the demo
// driver of the device library stands in for a logic analyzer. On a terminal the state shows
// on stderr.
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/analyzer_state.h"
#include "board/board_config.h"
#include "board/registers.h"
#include "jexcap_test_support.h"
#include "platform/screen/script_backend.h"
#include "platform/sigrok/sigrok.h"
#include "platform/simboard/simboard.h"
#include "tests/e2e/vterm_harness.h"

namespace jexcap::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built program's capture command and compares the files it leaves with captures made
// inside the test. The expected ones come from analyzer_captures, which drives the analyzer's own
// acquire on a simulated board; load decodes a written file and expect_same compares the two field
// by field. Both sides must start from the same configuration, so the fixture writes a
// JEXLOGIC.CFG with the values the analyzer side uses. Other tests check exit statuses, messages
// and which files exist, use the device library's demo driver, or run the program on a terminal.
CaptureImage load(const std::string& path) {
    const std::string bytes = slurp(path);
    CaptureImage image{};
    // EXPECT, not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_EQ(bytes.size(), jex::capture::kFileSize) << path;
    jex::capture::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image);
    return image;
}

// A set mask bit means the channel is ignored, and only D0 to D7 are compared. With pattern 7F and
// mask 5E the bits that count are A1: sample 21 differs from the pattern by 5E, which is all
// masked, so it matches; sample A1 differs by DE, which leaves 80, so it does not.
bool matches(std::uint16_t sample, std::uint16_t pattern, std::uint16_t mask) { return ((sample ^ pattern) & ~mask & 0xFF) == 0; }

// F4 in the analyzer, `runs` times one after the other on one fresh simulated board of the
// default configuration: what jexcap capture must have written.
std::vector<CaptureImage> analyzer_captures(std::uint16_t pattern, std::uint16_t mask, std::int16_t clocks, std::int16_t code,
                                            int runs) {
    using namespace jex;
    jex::testing::use_default_config();
    screen::ScriptBackend console;
    screen::install_console(&console);
    analyzer::set_start_values();
    // Set after the start values, so that the caller's number of clocks is the one that holds.
    analyzer::state.trigger_clocks = clocks;
    // The address is handed over, not the value, and it is taken back at the end of the function.
    set_trigger_duration_source(&analyzer::state.trigger_clocks);
    simboard::SimBoard board(board_config, board_ports);
    // The bus points at a local object, so it has to be uninstalled before this function returns.
    ports::install_bus(&board);
    board_init();
    std::vector<CaptureImage> images;
    // One board serves all the runs, so each run goes on from where the last one left it. A new
    // board for each run would not give what --count writes.
    for (int run = 0; run < runs; ++run) {
        analyzer::acquire(pattern, mask, code);
        // 40.0 is the oscillator in the fixture's JEXLOGIC.CFG; change one and the other must
        // follow. The samples are filled in on the next line.
        CaptureImage image{40.0f, code, pattern, mask, clocks, analyzer::state.first_valid, analyzer::state.last_valid, {}};
        image.samples = analyzer::state.samples;
        images.push_back(image);
    }
    ports::install_bus(nullptr);
    set_trigger_duration_source(nullptr);
    return images;
}

// The checks go on after a failure, so one run shows every field that differs. The samples are
// compared as a whole to keep the buffer out of the failure message.
void expect_same(const CaptureImage& actual, const CaptureImage& expected, const std::string& what) {
    EXPECT_EQ(actual.oscillator_mhz, expected.oscillator_mhz) << what;
    EXPECT_EQ(actual.clock_code, expected.clock_code) << what;
    EXPECT_EQ(actual.trigger_pattern, expected.trigger_pattern) << what;
    EXPECT_EQ(actual.trigger_mask, expected.trigger_mask) << what;
    EXPECT_EQ(actual.trigger_clocks, expected.trigger_clocks) << what;
    EXPECT_EQ(actual.first_valid, expected.first_valid) << what;
    EXPECT_EQ(actual.last_valid, expected.last_valid) << what;
    EXPECT_TRUE(actual.samples == expected.samples) << what << ": the samples differ";
}

class CaptureCli : public ::testing::Test {
protected:
    // Port base 390, a 40 MHz oscillator and 16 channels: the same values as the program's
    // defaults.
    void SetUp() override { dir.write_file("JEXLOGIC.CFG", "390\n1\n40.0\n16\n"); }
    jex::testing::ScratchDir dir;
};

// The pattern and mask are what args must be parsed into, worked out by hand. An X sets the bit in
// both: '0X1X XXX1' gives pattern 0111 1111 = 7F and mask 0101 1110 = 5E.
struct BoardCase {
    const char* args;
    std::uint16_t pattern, mask;
    std::int16_t clocks, code;
};

TEST_F(CaptureCli, TakesTheCaptureF4TakesWithTheTriggerSampleMatching) {
    // The triggers are written with and without a space, with a small x and with =, and the clock
    // as a code, a frequency or ext. At 40 MHz, code 5 is 5 MHz, 4 is 2.5 MHz and 3 is 1.25 MHz,
    // so 2.6 MHz falls to code 4.
    const BoardCase cases[] = {
        {"", 0x00FF, 0x00FF, 1, 7},                                          // the analyzer's start settings
        {"--trigger '0X1X XXX1' --clock 5MHz", 0x007F, 0x005E, 1, 5},        // SCLK high in a burst, D0 high
        {"--trigger=0000XXXX --trigger-clocks 2 --clock 3", 0x000F, 0x000F, 2, 3},
        {"--trigger '01x1 0110' --clock 2.6MHz", 0x0076, 0x0020, 1, 4},     // nearest at or below: 2.5 MHz
        {"--trigger 'XXXX 0101' --clock ext", 0x00F5, 0x00F0, 1, 1},        // the 1 MHz external clock
    };
    for (const BoardCase& c : cases) {
        RunResult run = run_jexcap(std::string("capture -o x.cap ") + c.args);
        ASSERT_EQ(run.status, 0) << c.args << ": " << run.err;
        const CaptureImage image = load("x.cap");
        expect_same(image, analyzer_captures(c.pattern, c.mask, c.clocks, c.code, 1).front(), c.args);
        // The trigger sample sits at 4094. This check does not lean on the analyzer's capture, so
        // it would also catch both sides being wrong in the same way.
        EXPECT_TRUE(matches(image.samples[4094], c.pattern, c.mask)) << c.args;
        // With two trigger clocks the pattern must have held for two samples, so the one before
        // the trigger matches too.
        if (c.clocks == 2) {
            EXPECT_TRUE(matches(image.samples[4093], c.pattern, c.mask)) << c.args;
        }
        EXPECT_EQ(image.last_valid, 8190) << c.args;
        // Removed so that a later case that writes nothing can not pass on this one's file.
        fs::remove("x.cap");
    }
}

TEST_F(CaptureCli, EveryFormatComesBackAsTheSameCapture) {
    // Every run of the program begins with a fresh board, so the same settings give the same
    // samples and one reference serves all the formats.
    ASSERT_EQ(run_jexcap("capture -o ref.cap --trigger '0X1X XXXX' --clock 4").status, 0);
    const CaptureImage reference = load("ref.cap");
    // X.VCD checks that the extension is recognised in capitals too.
    for (const char* name : {"x.sr", "x.vcd", "x.csv", "X.VCD"}) {
        RunResult run = run_jexcap(std::string("capture -o ") + name + " --trigger '0X1X XXXX' --clock 4");
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        // Import is given no period or trigger, so the clock, trigger and valid range that
        // expect_same compares must all have come through the exported file.
        ASSERT_EQ(run_jexcap(std::string("import ") + name + " -o back.cap").status, 0) << name;
        expect_same(load("back.cap"), reference, name);
    }
    // Standard output with --format; a format that is not the extension's wins.
    RunResult piped = run_jexcap("capture -o - --format cap --trigger '0X1X XXXX' --clock 4");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, slurp("ref.cap"));
    ASSERT_EQ(run_jexcap("capture -o named.cap --format vcd --trigger '0X1X XXXX' --clock 4").status, 0);
    // rfind with position 0 only tests whether the text starts this way; it is used like that
    // throughout these tests.
    EXPECT_EQ(slurp("named.cap").rfind("$", 0), 0u) << "a VCD, whatever its name";
}

TEST_F(CaptureCli, ExportsTakeTheSourcesChannelsAndTheExportOptions) {
    // Replaces the fixture's configuration with one of 8 channels, so the default width of an
    // export can be told from --channels 16.
    dir.write_file("JEXLOGIC.CFG", "390\n1\n40.0\n8\n");
    ASSERT_EQ(run_jexcap("capture -o eight.vcd").status, 0);
    EXPECT_EQ(slurp("eight.vcd").find("D8"), std::string::npos) << "8 channels fitted: 8 written";
    ASSERT_EQ(run_jexcap("capture -o sixteen.vcd --channels 16").status, 0);
    EXPECT_NE(slurp("sixteen.vcd").find("D15"), std::string::npos);
    dir.write_file("names.txt", "4 RX\n");
    ASSERT_EQ(run_jexcap("capture -o named.vcd --names names.txt").status, 0);
    // A VCD variable declaration ends with the name and $end, so this finds the name where a
    // viewer takes it from.
    EXPECT_NE(slurp("named.vcd").find(" RX $end"), std::string::npos) << "channel 4's name";
    // A names file that can not be read is a failure of the run, status 1, not a usage error.
    EXPECT_EQ(run_jexcap("capture -o named.vcd --names missing.txt").status, 1);
    ASSERT_EQ(run_jexcap("capture -o all.csv --all").status, 0);
    ASSERT_EQ(run_jexcap("capture -o valid.csv").status, 0);
    // The margin is 40000 bytes: at least 4000 more rows of ten bytes each.
    EXPECT_GT(slurp("all.csv").size(), slurp("valid.csv").size() + 4000 * 10) << "the whole buffer, not the 4102 valid samples";
}

TEST_F(CaptureCli, CountNumbersItsFilesAndTheBoardRunsOn) {
    RunResult run = run_jexcap("capture -o 'run%03d.cap' --count 3 --trigger '0X1X XXXX' --clock 6");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << "not a terminal: nothing to say";
    // '0X1X XXXX' is pattern 7F with mask 5F. All three runs are made on one board, as the program
    // makes them.
    const std::vector<CaptureImage> expected = analyzer_captures(0x007F, 0x005F, 1, 6, 3);
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "run00" + std::to_string(n) + ".cap";
        ASSERT_TRUE(fs::exists(name)) << name;
        expect_same(load(name), expected[static_cast<std::size_t>(n - 1)], name);
    }
    EXPECT_FALSE(fs::exists("run004.cap"));
    // Guards the comparison above: if the board started afresh for each run, all three files would
    // be equal.
    EXPECT_FALSE(load("run001.cap").samples == load("run002.cap").samples) << "each run a capture of its own";
    // %% stands for one plain % in the name and %d for the run number, without padding.
    ASSERT_EQ(run_jexcap("capture -o '100%%-%d.vcd' --count 2").status, 0);
    EXPECT_TRUE(fs::exists("100%-1.vcd") && fs::exists("100%-2.vcd"));
}

// D7 (SPI CS#) high and D5 (SCLK) high never come together on the simulated board.
TEST_F(CaptureCli, NoTriggerWithinTheTimeoutExitsWithThreeAndWritesNothing) {
    // The older file must come through unchanged, so the output may not be opened for writing
    // before there is a capture to put in it.
    spill("kept.cap", "an older capture");
    RunResult run = run_jexcap("capture -o kept.cap --trigger '1X1X XXXX' --timeout 0.3");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "jexcap: capture: no trigger within 0.3 s; nothing written\n");
    EXPECT_EQ(slurp("kept.cap"), "an older capture");
    RunResult counted = run_jexcap("capture -o 'n%d.cap' --count 2 --trigger '1X1X XXXX' --timeout 0.2");
    EXPECT_EQ(counted.status, 3);
    // With --count the message also says which run gave up. The first timeout ends the whole
    // command, so run 2 is not tried.
    EXPECT_EQ(counted.err, "jexcap: capture: run 1 of 2: no trigger within 0.2 s; nothing written\n");
    EXPECT_FALSE(fs::exists("n1.cap"));
}

TEST_F(CaptureCli, BadUsageExitsWithTwoAndTakesNoCapture) {
    struct Case {
        const char* args;
        const char* message;
    };
    // Each message is a part of what must appear on stderr. The 100kHz case follows from the
    // configuration: code 3 is the slowest clock, 40 MHz / 32 = 1.25 MHz.
    const Case cases[] = {
        {"", "capture needs -o OUT"},
        {"x.cap", "unexpected argument 'x.cap'"},
        {"-o", "-o needs a value"},
        {"-o x.pdf", "OUT must end in .cap, .sr, .vcd or .csv"},
        {"-o - ", "OUT must end in"},
        {"-o x.cap --format pdf", "--format takes cap, sr, vcd or csv"},
        {"-o x.cap --trigger XXXX", "--trigger takes 8 characters"},
        {"-o x.cap --trigger 'XXXX XXXX X'", "--trigger takes 8 characters"},
        {"-o x.cap --trigger '2XXX XXXX'", "--trigger takes 8 characters"},
        {"-o x.cap --trigger-clocks 3", "--trigger-clocks takes 1 or 2"},
        {"-o x.cap --clock 2", "a clock code is 7, 6, 5, 4, 3 or 1"},
        {"-o x.cap --clock 8", "a clock code is 7, 6, 5, 4, 3 or 1"},
        {"-o x.cap --clock 5furlongs", "unknown unit 'furlongs'"},
        {"-o x.cap --clock fast", "give a clock code"},
        {"-o x.cap --clock 100kHz", "the board's slowest clock is 1.25 MHz"},
        {"-o x.cap --count 0", "--count takes a number from 1"},
        {"-o x.cap --count 3", "--count 3 needs %d in OUT"},
        {"-o x%s.cap", "a % is either %d"},
        {"-o x%d%d.cap --count 2", "the run number (%d) may come once"},
        {"-o x.cap --timeout 0", "--timeout takes a number of seconds"},
        {"-o x.cap --timeout soon", "--timeout takes a number of seconds"},
        {"-o x.cap --channels 8", "a capture file always holds every channel and sample"},
        {"-o x.cap --names n.txt", "a capture file always holds every channel and sample, and no names"},
        {"-o x.cap --driver", "--driver needs a value"},
        {"-o x.cap --bogus", "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        RunResult run = run_jexcap(std::string("capture ") + c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
        EXPECT_NE(run.err.find("Try 'jexcap capture --help'."), std::string::npos) << c.args;
        EXPECT_TRUE(run.out.empty()) << c.args;
    }
    // Many of the cases name x.cap as their output, so one check after the loop covers them all.
    EXPECT_FALSE(fs::exists("x.cap"));
    RunResult help = run_jexcap("capture --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: jexcap capture -o OUT", 0), 0u);
    EXPECT_NE(run_jexcap("--help").out.find("capture -o OUT"), std::string::npos);
}

TEST_F(CaptureCli, WithoutAConfigurationTheDefaultsAreToldAndUsed) {
    fs::remove("JEXLOGIC.CFG");
    RunResult run = run_jexcap("capture -o x.cap");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "jexcap: capture: no readable JEXLOGIC.CFG in this folder: the defaults are used (40 MHz, 16 channels, "
                       "ports at 390)\n");
    EXPECT_EQ(load("x.cap").oscillator_mhz, 40.0f);
    RunResult unwritable = run_jexcap("capture -o no/such/dir/x.cap");
    EXPECT_EQ(unwritable.status, 1);
    // The configuration is still missing, so stderr holds the note about the defaults as well;
    // hence a search and not a comparison of the whole text.
    EXPECT_NE(unwritable.err.find("no/such/dir/x.cap: cannot create"), std::string::npos) << unwritable.err;
}

// The device library's demo driver in a logic analyzer's place.
class CaptureDemo : public CaptureCli {
protected:
    void SetUp() override {
        // The base class goes first because the demo captures need the configuration too: the
        // clock codes are worked out from its oscillator.
        CaptureCli::SetUp();
        if (!jex::sigrok::device_support_built_in()) GTEST_SKIP() << "built without the device library";
    }
};

TEST_F(CaptureDemo, ADeviceCaptureReadsAsABoardCapture) {
    RunResult run = run_jexcap("capture -o demo.cap --driver demo:pattern=incremental --clock 1MHz --trigger '0100 0000'");
    ASSERT_EQ(run.status, 0) << run.err;
    const CaptureImage image = load("demo.cap");
    // The trigger has no X, so the sample must be exactly 0100 0000 = 40.
    EXPECT_EQ(image.samples[4094], 0x40);
    EXPECT_GT(image.first_valid, 1) << "the first match after the warm-up, not one before it";
    // The incremental pattern counts up by one and goes from FF to 00, hence the & 0xFF. The loop
    // stops before 8190 because it also reads sample i + 1, so 8190 is the last one checked.
    for (int i = image.first_valid; i < 8190; ++i)
        ASSERT_EQ(image.samples[static_cast<std::size_t>(i + 1)], (image.samples[static_cast<std::size_t>(i)] + 1) & 0xFF) << i;
    // Code 7 means the oscillator divided by 2, so a 1 MHz rate is stored as code 7 with a 2 MHz
    // oscillator.
    EXPECT_EQ(image.clock_code, 7);
    EXPECT_FLOAT_EQ(image.oscillator_mhz, 2.0f) << "1 MHz set: the file carries it as oscillator / 2";
    // A code gives what the clock menu gives: the configuration's 40 MHz / 32.
    ASSERT_EQ(run_jexcap("capture -o 'd%d.vcd' --count 2 --driver demo --clock 3").status, 0);
    // Takes the second file, so that the settings are seen to hold past the first run.
    ASSERT_EQ(run_jexcap("import d2.vcd -o d2.cap").status, 0);
    EXPECT_EQ(load("d2.cap").clock_code, 3);
    EXPECT_FLOAT_EQ(load("d2.cap").oscillator_mhz, 40.0f);
}

TEST_F(CaptureDemo, WhatTheDeviceCannotDoIsTold) {
    struct Case {
        const char* args;
        int status;
        const char* message;
    };
    // Status 1 is a driver or device that fails, 2 a request the driver can not meet, 3 no trigger
    // in time. The fx2lafw case needs a machine with no such device plugged in.
    const Case cases[] = {
        {"--driver fx2lafw", 1, "jexcap: capture: NO DEVICE FOUND FOR DRIVER fx2lafw\n"},
        {"--driver nosuchdriver", 1, "jexcap: capture: NO DRIVER nosuchdriver IN THE DEVICE LIBRARY\n"},
        {"--driver demo:bogus=1", 1, "jexcap: capture: UNKNOWN OPTION bogus\n"},
        {"--driver demo --clock ext", 2, "jexcap: capture: the external clock (--clock 1): demo has none\n"},
        {"--driver demo:pattern=all-low --trigger '1XXX XXXX' --timeout 0.3", 3,
         "jexcap: capture: no trigger within 0.3 s; nothing written\n"},
    };
    for (const Case& c : cases) {
        RunResult run = run_jexcap(std::string("capture -o x.cap ") + c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        // Only the start of stderr is compared, so more text may follow the message.
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.args << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists("x.cap"));
}

// On a terminal: the state on stderr, drawn in place and erased at the end; Ctrl+C ends the
// wait and the process by the same signal, with nothing written.
TEST_F(CaptureCli, OnATerminalTheStateShowsAndCtrlCEndsTheWait) {
    jex::e2e::LaunchOptions options;
    options.program = JEXCAP_BINARY;
    options.directory = dir.path().string();
    // There is no --timeout and the pattern never comes, so only the signal can end this wait. The
    // pattern is one item of the list and needs no quotes.
    options.args = {"capture", "-o", "t%d.cap", "--count", "2", "--trigger", "1X1X XXXX"};
    jex::e2e::TerminalSession term(options);
    ASSERT_TRUE(term.wait_for_text("jexcap: run 1 of 2: waiting for trigger")) << term.text();
    // The seconds appear only if the line is drawn again while the program waits.
    ASSERT_TRUE(term.wait_for_text("waiting for trigger (1 s)")) << term.text();
    // Byte 3 is Ctrl+C; the terminal turns it into SIGINT for the program in the foreground.
    term.send_raw("\x03");
    // 128 plus the signal number is how a death by signal is told, so a program that caught SIGINT
    // and exited with a status of its own would fail here.
    EXPECT_EQ(term.wait_exit(), 128 + SIGINT);
    EXPECT_EQ(term.row(0), "") << "the status line is erased";
    EXPECT_FALSE(fs::exists(dir.path() / "t1.cap"));

    options.args = {"capture", "-o", "t.cap", "--timeout", "0.2", "--trigger", "1X1X XXXX"};
    jex::e2e::TerminalSession timed(options);
    EXPECT_EQ(timed.wait_exit(), 3);
    // The message stands on row 0, where the status was, so the status must have been erased
    // first.
    EXPECT_EQ(timed.row(0), "jexcap: capture: no trigger within 0.2 s; nothing written") << timed.text();
}

} // namespace
} // namespace jexcap::testing
