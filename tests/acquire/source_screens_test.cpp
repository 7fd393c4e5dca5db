// The analyzer's screens on a source other than the board, with a scripted source: what the
// acquisition shows and keeps when the source fails, Esc, and the clock menu and channel count
// of a device.
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/acquire/source_setup.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/main_menu.h"
#include "analyzer/setup/setup_screens.h"
#include "analyzer/views/sample_marker.h"
#include "board/board_config.h"
#include "board/sample_source.h"
#include "console/key_codes.h"
#include "tests/support/fixtures.h"

namespace jex::analyzer {
namespace {

// Runs the analyzer's acquisition, clock menu and main menu against a scripted device, with keys
// pushed in advance and the screen text read back. A test first sets the failures and phases the
// source is to report, then pushes keys, then calls the screen, which reaches the source through
// install_sample_source. The results are read from the console, from the global state and
// board_config, and from the source's call counters. The fixture puts a start-up capture and a
// marker in place, so a test can tell whether an acquisition replaced or kept them.
class ScriptedSource final : public SampleSource {
public:
    bool connect(std::string& reason) override {
        ++connects;
        reason = connect_failure;
        return connect_failure.empty();
    }
    // Counts the attempt and stores the request even when it then refuses, so a failed arm still
    // shows in arms.
    bool arm(const ArmRequest& request, std::string& reason) override {
        armed = request;
        ++arms;
        reason = arm_failure;
        return arm_failure.empty();
    }
    // Hands out the scripted phases in order but never removes the last, which repeats for as long
    // as it is polled. With no script it waits for ever, so only a key can end the recording.
    SourcePhase poll() override {
        if (phases.empty()) return SourcePhase::waiting;
        SourcePhase phase = phases.front();
        if (phases.size() > 1) phases.pop_front();
        return phase;
    }
    void cancel() override { ++cancels; }
    void take(Capture& out) override {
        ++takes;
        out = capture;
    }
    std::string failure() const override { return "THE DEVICE STOPPED SENDING (UNPLUGGED?)"; }
    // Codes 0 to 2 and any code outside the table give 0, no rate; codes 3 to 7 give 1 to 24 MHz.
    double internal_clock_hz(std::int16_t code) const override {
        static constexpr double kRates[8] = {0, 0, 0, 1e6, 3e6, 6e6, 12e6, 24e6};
        return code >= 0 && code < 8 ? kRates[code] : 0.0;
    }
    bool has_external_clock() const override { return false; }
    int channel_count() const override { return 8; }
    std::string name() const override { return "fake"; }

    // An empty reason means that step succeeds.
    std::string connect_failure, arm_failure;
    std::deque<SourcePhase> phases;
    Capture capture{};
    ArmRequest armed{};
    int connects = 0, arms = 0, cancels = 0, takes = 0;
};

class SourceScreensTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        set_start_values();
        update_sample_period();
        install_sample_source(&source);
        // Runs from 0xA000 to 0xBFFF, so no word can be mistaken for the start-up ramp, which ends
        // at 4095.
        for (int i = 0; i < kSampleCount; ++i) source.capture.samples[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(0xA000 + i);
        source.capture.first_valid = 4000;
        source.capture.last_valid = 8190;
        set_marker(100);
    }
    void TearDown() override {
        // The source is a member of the fixture, so the installed pointer must go before the
        // fixture does.
        install_sample_source(nullptr);
        ConsoleTest::TearDown();
    }
    bool on_screen(const std::string& text) const { return console.text().find(text) != std::string::npos; }
    void expect_capture_kept() {
        EXPECT_EQ(state.samples[0], 0);
        EXPECT_EQ(state.samples[8191], 4095) << "the start-up ramp is still there";
        EXPECT_EQ(state.first_valid, 1);
        EXPECT_EQ(state.last_valid, 8191);
        EXPECT_TRUE(sample_marker.set);
        // The counter is not reset between the cases of a test, so one take in any of them fails
        // here.
        EXPECT_EQ(source.takes, 0);
    }
    ScriptedSource source;
};

TEST_F(SourceScreensTest, AFailureSaysWhyOnOneLineWaitsForAKeyAndKeepsTheCapture) {
    struct Failure {
        const char* name;
        std::string connect, arm;
        std::deque<SourcePhase> phases;
        const char* line;
    };
    // The last case connects and arms, then fails on the third poll; its reason comes from
    // failure() instead of from the reason argument.
    const Failure failures[] = {
        {"connect", "NO DEVICE FOUND FOR DRIVER fx2lafw", "", {}, "NO DEVICE FOUND FOR DRIVER fx2lafw - PRESS ANY KEY"},
        {"arm", "", "THIS DEVICE HAS NO EXTERNAL CLOCK", {}, "THIS DEVICE HAS NO EXTERNAL CLOCK - PRESS ANY KEY"},
        {"wait",
         "",
         "",
         {SourcePhase::waiting, SourcePhase::triggered, SourcePhase::failed},
         "THE DEVICE STOPPED SENDING (UNPLUGGED?) - PRESS ANY KEY"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        // Otherwise a message left by the case before could satisfy the search.
        console.screen().clear();
        source.connect_failure = f.connect;
        source.arm_failure = f.arm;
        source.phases = f.phases;
        console.push_key(key::from_char(' ')); // pressed once the message is up
        // Keeps the key out of sight while the recording is polled, so that it answers the message
        // and not the wait.
        console.key_waiting_delay = 1000;
        acquire(0x00FF, 0x00FF, 7);
        EXPECT_TRUE(on_screen(f.line)) << console.text();
        EXPECT_FALSE(on_screen("ACQUISITION COMPLETE")) << console.text();
        EXPECT_EQ(console.keys_left(), 0u) << "one key to go on";
        expect_capture_kept();
    }
    // The connect case adds none, the arm and wait cases one each.
    EXPECT_EQ(source.arms, 2) << "a source that does not connect is not armed";
}

TEST_F(SourceScreensTest, ACompleteRecordingReplacesTheCaptureAndCarriesTheSettings) {
    // Not an argument of acquire: it has to reach the request from the state.
    state.trigger_clocks = 2;
    source.phases = {SourcePhase::waiting, SourcePhase::triggered, SourcePhase::triggered, SourcePhase::done};
    acquire(0x00A5, 0x000F, 4);
    EXPECT_EQ(source.armed.pattern, 0x00A5);
    EXPECT_EQ(source.armed.mask, 0x000F);
    EXPECT_EQ(source.armed.trigger_clocks, 2);
    EXPECT_EQ(source.armed.clock_code, 4);
    // Pattern 0xA5 is 1010 0101, and mask 0x0F turns the low four bits into X; code 4 is 3 MHz, a
    // period of 1/3 uSec.
    EXPECT_EQ(console.line(1), "ACQUIRING DATA with TRIGGER - 1010 XXXX  and CLOCK -   3.00 Mhz  0.333 uSec");
    EXPECT_EQ(console.line(2), "TRIGGERED");
    EXPECT_EQ(console.line(3), "TRIGGERED");
    EXPECT_EQ(console.line(4), "ACQUISITION COMPLETE LOADING DATA");
    EXPECT_EQ(state.samples, source.capture.samples);
    EXPECT_EQ(state.first_valid, 4000);
    // The marker set at 100 in SetUp belonged to the capture now replaced.
    EXPECT_FALSE(sample_marker.set);
    EXPECT_EQ(source.cancels, 0);
}

TEST_F(SourceScreensTest, EscCancelsTheRecordingAndTakesWhatCame) {
    // No phases are scripted, so the wait ends only by key: q is read and passed over, Esc stops
    // it.
    console.push_keys({key::from_char('q'), key::Esc});
    console.key_waiting_delay = 3;
    acquire(0x00FF, 0x00FE, 7);
    EXPECT_EQ(source.cancels, 1);
    EXPECT_EQ(source.takes, 1);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_EQ(state.samples, source.capture.samples);
}

// fx2lafw-like rates for an oscillator of 48 MHz: 24, 12, 6, 3 and (nearest 1.5) 1 MHz.
TEST_F(SourceScreensTest, TheClockMenuShowsTheRatesTheDeviceSetsAndThePeriodFollows) {
    board_config.oscillator_mhz = 48.0f;
    console.push_key(key::F5);
    select_clock();
    const char* lines[] = {"F1 -  24.00 Mhz  0.042 uSec", "F2 -  12.00 Mhz  0.083 uSec", "F3 -   6.00 Mhz  0.167 uSec",
                           "F4 -   3.00 Mhz  0.333 uSec", "F5 -   1.00 Mhz  1.000 uSec",
                           "F6 -  EXTERNAL - none on this device"};
    for (const char* line : lines) EXPECT_TRUE(on_screen(line)) << line << "\n" << console.text();
    EXPECT_EQ(state.clock_code, 3);
    EXPECT_FLOAT_EQ(state.sample_period, 1.0f);
    // At 48 MHz code 3 stands for 1.5 MHz, a divisor of 32; 32 x the device's 1 MHz gives 32.
    EXPECT_FLOAT_EQ(board_config.oscillator_mhz, 32.0f) << "a capture file records divisor x the device's rate";
    char text[40];
    EXPECT_STREQ(format_clock(3, text), "  1.00 Mhz  1.000 uSec");
}

TEST_F(SourceScreensTest, F6OnADeviceWithoutAnExternalClockSaysSoAndKeepsTheClock) {
    state.clock_code = 5;
    // F6 is refused because has_external_clock gives false; the space answers the message.
    console.push_keys({key::F6, key::from_char(' ')});
    select_clock();
    EXPECT_TRUE(on_screen("THIS DEVICE HAS NO EXTERNAL CLOCK - PRESS ANY KEY")) << console.text();
    EXPECT_EQ(state.clock_code, 5);
    EXPECT_EQ(console.keys_left(), 0u);
}

TEST_F(SourceScreensTest, TheMenuNamesTheDeviceWithTheChannelsItRecords) {
    // Has to come before the menu is drawn, as it lowers the configured channel count to the
    // device's.
    prepare_source();
    EXPECT_EQ(board_config.channel_count, 8) << "configured 16, the device has 8";
    console.push_key(key::F10);
    main_menu();
    EXPECT_EQ(console.line(3), "                        fake: 8 channels, 8192 samples per capture");
    EXPECT_EQ(console.line(8), "                        F3  - clock  24.00 Mhz  0.042 uSec") << "the rate the device sets for code 7";
}

} // namespace
} // namespace jex::analyzer
