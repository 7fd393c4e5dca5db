// Acquisitions from the device library's demo driver, a real driver of the real library, through
// the device module, as F4 runs them: the samples its patterns say, the trigger on the first
// match after the warm-up at index 4094, the valid range, Esc, a device that goes away, and the
// drivers and options that find nothing.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/acquire/source_setup.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/setup/setup_screens.h"
#include "board/board_config.h"
#include "board/registers.h"
#include "board/sample_source.h"
#include "console/key_codes.h"
#include "platform/sigrok/sigrok.h"
#include "tests/support/fixtures.h"

namespace jex::analyzer {
namespace {

using Next = std::function<std::uint16_t(std::uint16_t)>;

// The demo's patterns from one sample to the next. Its logic data counts in bytes: with 16
// channels a sample holds two consecutive counts.
const Next kIncrement8 = [](std::uint16_t w) { return static_cast<std::uint16_t>((w + 1) & 0xFF); };
const Next kIncrement16 = [](std::uint16_t w) {
    const int low = (w + 2) & 0xFF;
    return static_cast<std::uint16_t>(low | ((low + 1) & 0xFF) << 8);
};
const Next kIncrement16SeenBy8 = [](std::uint16_t w) { return static_cast<std::uint16_t>((w + 2) & 0xFF); };
const Next kWalkingOne8 = [](std::uint16_t w) { return static_cast<std::uint16_t>(w == 0 ? 1 : (w << 1) & 0xFF); };

bool matches(std::uint16_t sample, std::uint16_t pattern, std::uint16_t mask) {
    return ((sample ^ pattern) & ~mask & 0xFF) == 0;
}

class DemoTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        if (!sigrok::device_support_built_in()) GTEST_SKIP() << "built without the device library";
        set_start_values();
        set_trigger_duration_source(&state.trigger_clocks);
    }
    void TearDown() override {
        install_sample_source(nullptr);
        ConsoleTest::TearDown();
    }
    // The source for `argument` in the board's place, as analyzer --driver ARGUMENT starts it.
    void use_device(const std::string& argument, float oscillator_mhz = 40.0f, std::int16_t channels = 16) {
        board_config.oscillator_mhz = oscillator_mhz;
        board_config.channel_count = channels;
        device = sigrok::device_source(argument, oscillator_mhz, channels);
        install_sample_source(device.get());
        update_sample_period();
        console.key_waiting_delay = 1 << 30; // keys come only when a test says so
        prepare_source();
    }
    bool on_screen(const std::string& text) const { return console.text().find(text) != std::string::npos; }
    void expect_follows(const Next& next) const {
        for (int i = state.first_valid; i < 8190; ++i)
            ASSERT_EQ(state.samples[static_cast<std::size_t>(i + 1)], next(state.samples[static_cast<std::size_t>(i)])) << "index " << i;
    }
    // The triggering sample sits at 4094 and nothing the board would have looked at before it
    // fired: the stream started at first_valid, the first five samples are warm-up.
    void expect_first_match_at_4094(std::uint16_t pattern, std::uint16_t mask, int clocks) const {
        ASSERT_GT(state.first_valid, 1) << "the trigger came early: the whole stream is in the capture";
        auto at = [&](int i) { return state.samples[static_cast<std::size_t>(i)]; };
        EXPECT_TRUE(matches(at(4094), pattern, mask));
        if (clocks == 2) {
            EXPECT_TRUE(matches(at(4093), pattern, mask) && 4093 >= state.first_valid + 5);
        }
        const int looked_at = state.first_valid + 5;
        for (int i = looked_at; i < 4094; ++i) {
            const bool fires = matches(at(i), pattern, mask) && (clocks == 1 || (i > looked_at && matches(at(i - 1), pattern, mask)));
            ASSERT_FALSE(fires) << "an earlier match at " << i;
        }
    }
    std::unique_ptr<SampleSource> device;
};

struct DemoCase {
    const char* name;
    const char* argument;
    float oscillator;
    std::int16_t code;
    std::int16_t clocks;
    std::uint16_t pattern, mask;
    std::int16_t channels;
    const Next* next;
    double rate_hz;
};

void PrintTo(const DemoCase& c, std::ostream* out) { *out << c.name; }

class DemoCaptureTest : public DemoTest, public ::testing::WithParamInterface<DemoCase> {};

TEST_P(DemoCaptureTest, HoldsThePatternWithTheFirstMatchAt4094) {
    const DemoCase& c = GetParam();
    use_device(c.argument, c.oscillator, c.channels);
    state.clock_code = c.code;
    follow_source_clock();
    state.trigger_clocks = c.clocks;
    acquire(c.pattern, c.mask, c.code);
    ASSERT_TRUE(on_screen("ACQUISITION COMPLETE LOADING DATA")) << console.text();
    EXPECT_EQ(state.last_valid, 8190);
    expect_first_match_at_4094(c.pattern, c.mask, c.clocks);
    expect_follows(*c.next);
    EXPECT_NEAR(state.sample_period, 1e6 / c.rate_hz, 1e-6 * 1e6 / c.rate_hz) << "the period of the rate set";
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DemoCaptureTest,
    ::testing::Values(
        DemoCase{"incremental_1MHz_exact", "demo:pattern=incremental", 2.0f, 7, 1, 0x40, 0x00, 16, &kIncrement8, 1e6},
        DemoCase{"incremental_1MHz_two_clocks", "demo:pattern=incremental", 2.0f, 7, 2, 0x7F, 0x3F, 16, &kIncrement8, 1e6},
        DemoCase{"incremental_10MHz", "demo:pattern=incremental", 40.0f, 6, 1, 0x13, 0x00, 8, &kIncrement8, 10e6},
        DemoCase{"incremental_1_25MHz_two_clocks", "demo:pattern=incremental", 40.0f, 3, 2, 0xFF, 0x0F, 16, &kIncrement8, 1.25e6},
        DemoCase{"incremental_93_75kHz_all_dont_care", "demo:pattern=incremental", 3.0f, 3, 1, 0xFF, 0xFF, 16, &kIncrement8, 93750},
        DemoCase{"walking_one_20MHz", "demo:pattern=walking-one", 40.0f, 7, 1, 0x80, 0x00, 16, &kWalkingOne8, 20e6},
        DemoCase{"walking_one_5MHz_two_clocks", "demo:pattern=walking-one", 40.0f, 5, 2, 0x80, 0x80, 16, &kWalkingOne8, 5e6},
        DemoCase{"sixteen_channels", "demo:logic_channels=16:pattern=incremental", 40.0f, 4, 1, 0x40, 0x00, 16, &kIncrement16, 2.5e6},
        DemoCase{"sixteen_channels_configured_eight", "demo:logic_channels=16:pattern=incremental", 40.0f, 7, 2, 0xC0, 0x3F, 8,
                 &kIncrement16SeenBy8, 20e6}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DemoTest, ChannelsTheDeviceLacksReadZeroAndTheCountIsTheDevices) {
    use_device("demo:pattern=all-high", 40.0f, 16);
    EXPECT_EQ(board_config.channel_count, 8) << "the demo has 8 logic channels";
    acquire(0x00FF, 0x00FF, 7);
    for (int i = state.first_valid; i <= 8190; ++i) ASSERT_EQ(state.samples[static_cast<std::size_t>(i)], 0x00FF) << i;
}

TEST_F(DemoTest, EscEndsAWaitForATriggerThatNeverComes) {
    use_device("demo:pattern=all-high", 2.0f); // 1 MHz: the first packets already fill the memory
    console.push_key(key::Esc);
    console.key_waiting_delay = 40; // about 0.4 s of polls
    acquire(0x0000, 0x0000, 7);
    EXPECT_EQ(console.keys_left(), 0u);
    EXPECT_FALSE(on_screen("TRIGGERED"));
    EXPECT_TRUE(on_screen("ACQUISITION COMPLETE LOADING DATA"));
    EXPECT_EQ(state.first_valid, 1) << "the memory wrapped while waiting";
    EXPECT_EQ(state.last_valid, 8190);
    for (int i = 1; i <= 8190; ++i) ASSERT_EQ(state.samples[static_cast<std::size_t>(i)], 0x00FF) << i;
}

// At 1 GHz the demo generates samples (on the analyzer's own thread) faster than they are taken
// in; the wait would fall further behind with every packet and never see Esc.
TEST_F(DemoTest, ADeviceSendingFasterThanTheRecordingEndsTheWaitWithAMessage) {
    use_device("demo:pattern=incremental", 2000.0f);
    state.trigger_clocks = 2; // incremental counts never hold a value for two clocks
    console.push_key(key::from_char(' '));
    acquire(0x0055, 0x0000, 7);
    EXPECT_TRUE(on_screen("THE DEVICE SENDS TOO FAST - CHOOSE A SLOWER CLOCK - PRESS ANY KEY")) << console.text();
    EXPECT_EQ(state.last_valid, 8191) << "the capture stays";
    acquire(0x00FF, 0x00FF, 7); // the device is left idle: a trigger that comes at once completes
    EXPECT_TRUE(on_screen("ACQUISITION COMPLETE LOADING DATA")) << console.text();
}

TEST_F(DemoTest, AcquisitionsFollowOneAnotherOnTheSameDevice) {
    use_device("demo:pattern=incremental", 2.0f);
    for (std::uint16_t pattern : {0x10, 0x20, 0x30}) {
        acquire(pattern, 0x00, 7);
        EXPECT_EQ(state.samples[4094], pattern);
        expect_follows(kIncrement8);
    }
}

// The unplugged device as the library sees it: the session ends under the recording.
class Unplugging final : public SampleSource {
public:
    explicit Unplugging(SampleSource& device) : device_(device) {}
    bool connect(std::string& reason) override { return device_.connect(reason); }
    bool arm(const ArmRequest& request, std::string& reason) override {
        polls_ = 0;
        return device_.arm(request, reason);
    }
    SourcePhase poll() override {
        if (++polls_ == 3 && unplug) sigrok::end_session_underneath(device_);
        return device_.poll();
    }
    void cancel() override { device_.cancel(); }
    void take(Capture& capture) override { device_.take(capture); }
    std::string failure() const override { return device_.failure(); }
    double internal_clock_hz(std::int16_t code) const override { return device_.internal_clock_hz(code); }
    bool unplug = true;

private:
    SampleSource& device_;
    int polls_ = 0;
};

TEST_F(DemoTest, ADeviceThatStopsSendingIsToldAndTheNextAcquisitionFindsItAgain) {
    use_device("demo:pattern=incremental", 2.0f);
    Unplugging unplugging(*device);
    install_sample_source(&unplugging);
    console.push_key(key::from_char(' '));
    acquire(0x0000, 0x0000, 7); // the demo sends its first samples after 0.1 s: the device goes first
    EXPECT_TRUE(on_screen("THE DEVICE STOPPED SENDING (UNPLUGGED?) - PRESS ANY KEY")) << console.text();
    EXPECT_FALSE(on_screen("ACQUISITION COMPLETE"));
    EXPECT_EQ(state.samples[8191], 4095) << "the start-up ramp stays";
    EXPECT_EQ(state.first_valid, 1);
    EXPECT_EQ(state.last_valid, 8191);
    unplugging.unplug = false;
    console.screen().clear();
    acquire(0x0055, 0x0000, 7);
    EXPECT_TRUE(on_screen("ACQUISITION COMPLETE LOADING DATA")) << console.text();
    EXPECT_EQ(state.samples[4094], 0x55);
}

TEST_F(DemoTest, DriversAndOptionsThatFindNothingSayWhyAndKeepTheCapture) {
    struct Refusal {
        const char* argument;
        const char* line;
    };
    const Refusal refusals[] = {
        {"fx2lafw", "NO DEVICE FOUND FOR DRIVER fx2lafw - PRESS ANY KEY"},
        {"nosuchdriver", "NO DRIVER nosuchdriver IN THE DEVICE LIBRARY - PRESS ANY KEY"},
        {"demo:frobnicate=1", "UNKNOWN OPTION frobnicate - PRESS ANY KEY"},
        {"demo:samplerate=1m", "OPTION samplerate IS SET IN THE CLOCK MENU (F3) - PRESS ANY KEY"},
        {"demo:logic_channels=many", "BAD VALUE many FOR OPTION logic_channels - PRESS ANY KEY"},
        {"demo:pattern=nosuch", "THE DEVICE TAKES NO OPTION pattern=nosuch - PRESS ANY KEY"},
        {"demo:pattern", "OPTION pattern IS NOT KEY=VALUE - PRESS ANY KEY"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.argument);
        console.screen().clear();
        console.push_keys({key::from_char(' '), key::from_char(' ')}); // at start-up, then on F4
        use_device(r.argument);
        acquire(0x00FF, 0x00FF, 7);
        EXPECT_TRUE(on_screen(r.line)) << console.text();
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(state.samples[8191], 4095);
        EXPECT_EQ(state.last_valid, 8191);
    }
}

TEST_F(DemoTest, TheClockMenuShowsTheDemosRatesAndItHasNoExternalClock) {
    use_device("demo", 3.0f);
    state.clock_code = 6;
    console.push_keys({key::F6, key::from_char(' ')});
    select_clock();
    EXPECT_TRUE(on_screen("F1 -   1.50 Mhz  0.667 uSec")) << console.text();
    EXPECT_TRUE(on_screen("F5 -   0.09 Mhz  10.667 uSec")) << console.text();
    EXPECT_TRUE(on_screen("F6 -  EXTERNAL - none on this device"));
    EXPECT_TRUE(on_screen("THIS DEVICE HAS NO EXTERNAL CLOCK - PRESS ANY KEY"));
    EXPECT_EQ(state.clock_code, 6);
    state.clock_code = clock_code::EXTERNAL; // from a capture file
    console.push_key(key::from_char(' '));
    acquire(0x00FF, 0x00FF, clock_code::EXTERNAL);
    EXPECT_TRUE(on_screen("THIS DEVICE HAS NO EXTERNAL CLOCK - PRESS ANY KEY"));
    EXPECT_EQ(state.last_valid, 8191);
}

} // namespace
} // namespace jex::analyzer
