// What needs no device: the driver argument as the command line gives it, and which of a device's
// sample rates the clock menu's codes take.
#include <gtest/gtest.h>

#include "platform/sigrok/clock_map.h"
#include "platform/sigrok/device_trouble.h"
#include "platform/sigrok/driver_argument.h"

namespace jex::sigrok {
namespace {

// Colons separate the driver from its options and the options from each other. The order is
// checked by index, so a parser that sorted or merged options would fail here.
TEST(DriverArgument, ReadsTheDriverAndItsOptionsInOrder) {
    DriverArgument argument;
    std::string reason;
    ASSERT_TRUE(parse_driver_argument("fx2lafw:conn=1.5:voltage_threshold=1.4-1.4", argument, reason)) << reason;
    EXPECT_EQ(argument.driver, "fx2lafw");
    ASSERT_EQ(argument.options.size(), 2u);
    EXPECT_EQ(argument.options[0].key, "conn");
    EXPECT_EQ(argument.options[0].value, "1.5");
    EXPECT_EQ(argument.options[1].key, "voltage_threshold");
    EXPECT_EQ(argument.options[1].value, "1.4-1.4");
    // The argument still holds the two fx2lafw options at this point; parsing a bare driver name
    // has to clear them, not add to them.
    ASSERT_TRUE(parse_driver_argument("demo", argument, reason));
    EXPECT_TRUE(argument.options.empty());
    // Slashes belong to the value, so a device path comes through whole.
    ASSERT_TRUE(parse_driver_argument("ols:conn=/dev/ttyACM0:serialcomm=115200/8n1", argument, reason));
    EXPECT_EQ(argument.options[0].value, "/dev/ttyACM0");
}

TEST(DriverArgument, RefusesWhatIsNoDriverOrNoKeyValue) {
    struct Bad {
        const char* text;
        const char* reason;
    };
    // An empty driver name is refused even when a good option follows it. The key may not be empty
    // either, and a colon at the very end counts as one empty option, which is why the last
    // message has two spaces after OPTION.
    for (Bad bad : {Bad{"", "NO DRIVER NAMED"}, Bad{":conn=1", "NO DRIVER NAMED"}, Bad{"demo:pattern", "OPTION pattern IS NOT KEY=VALUE"},
                    Bad{"demo:=3", "OPTION =3 IS NOT KEY=VALUE"}, Bad{"demo:", "OPTION  IS NOT KEY=VALUE"}}) {
        DriverArgument argument;
        std::string reason;
        EXPECT_FALSE(parse_driver_argument(bad.text, argument, reason)) << bad.text;
        EXPECT_EQ(reason, bad.reason) << bad.text;
    }
}

// The fx2lafw driver's list and a range in steps, as the demo driver gives it.
const RateList kList{{20'000, 25'000, 50'000, 100'000, 200'000, 250'000, 500'000, 1'000'000, 2'000'000, 3'000'000, 4'000'000,
                      6'000'000, 8'000'000, 12'000'000, 16'000'000, 24'000'000},
                     0, 0, 0};
// A range has an empty list and then the lowest rate, the highest and the step, in Hz: here 1 Hz
// to 1 GHz by 1 Hz, and below it 1 MHz to 100 MHz by 1 MHz.
const RateList kSteps{{}, 1, 1'000'000'000, 1};
const RateList kCoarseSteps{{}, 1'000'000, 100'000'000, 1'000'000};

// Codes 7 down to 3 divide the oscillator by 2, 4, 8, 16 and 32. The quotient is then rounded down
// to a rate that the device has, and limited to its lowest and highest rate.
TEST(ClockMap, EachCodeTakesTheRateNearestAtOrBelowTheOscillatorDivided) {
    struct Row {
        const RateList* rates;
        float oscillator;
        int code;
        std::uint64_t rate;
    };
    // Worked rows: 50 MHz with code 6 asks for 12.5 MHz and gets 12 from the coarse steps; 5000
    // MHz with code 7 asks for 2.5 GHz and gets the top of the range, 1 GHz.
    const Row rows[] = {
        {&kList, 48.0f, 7, 24'000'000}, {&kList, 48.0f, 6, 12'000'000}, {&kList, 48.0f, 5, 6'000'000},
        {&kList, 48.0f, 4, 3'000'000},  {&kList, 48.0f, 3, 1'000'000},  // 1.5 MHz asked, 1 MHz the nearest below
        {&kList, 40.0f, 7, 16'000'000}, {&kList, 40.0f, 3, 1'000'000},  {&kList, 200.0f, 7, 24'000'000},
        {&kList, 0.01f, 7, 20'000}, // below the lowest rate: the lowest
        {&kSteps, 40.0f, 7, 20'000'000}, {&kSteps, 40.0f, 3, 1'250'000}, {&kSteps, 3.0f, 3, 93'750},
        {&kSteps, 5000.0f, 7, 1'000'000'000}, {&kCoarseSteps, 40.0f, 3, 1'000'000}, {&kCoarseSteps, 50.0f, 6, 12'000'000},
        // An oscillator that stands for a device rate (divisor x rate, from a capture file) gives that rate back.
        {&kList, 32.0f * 0.9999999f, 3, 1'000'000}, {&kList, 2.0f * 23.999998f, 7, 24'000'000},
    };
    // The last two rows ask for slightly less than a device rate, about 999,999.9 Hz and
    // 23,999,998 Hz. Without some tolerance in the rounding they would drop to 500 kHz and 16 MHz.
    for (const Row& row : rows) {
        EXPECT_EQ(rate_at_or_below(*row.rates, internal_clock_target_hz(row.code, row.oscillator)), row.rate)
            << row.oscillator << " MHz, code " << row.code;
    }
}

// A target of 0 means that the code has no internal rate. Codes 0 to 2 and numbers outside the
// menu all give it, whatever the oscillator.
TEST(ClockMap, OnlyTheInternalCodesAskForARate) {
    for (int code : {-1, 0, 1, 2, 8}) EXPECT_EQ(internal_clock_target_hz(code, 40.0f), 0.0) << code;
    EXPECT_EQ(rate_at_or_below(RateList{}, 1e6), 0u);
    // Zero stays zero here, although a small positive target is raised to the lowest rate: 5 kHz
    // gives 20 kHz in the rows above.
    EXPECT_EQ(rate_at_or_below(kList, 0.0), 0u);
}

// A list is described with the number of its rates; a stepped range gives its two ends alone. The
// unit is chosen by size and trailing zeros are dropped.
TEST(ClockMap, DescribesRatesAsAUserReadsThem) {
    EXPECT_EQ(describe_rates(kList), "20 kHz - 24 MHz (16 rates)");
    EXPECT_EQ(describe_rates(kSteps), "1 Hz - 1 GHz");
    EXPECT_EQ(rate_text(1'500'000), "1.5 MHz");
    EXPECT_EQ(rate_text(93'750), "93.75 kHz");
}

// Lines as the library's USB drivers and libusb log them.
TEST(DeviceTrouble, TheLibrarysMessagesTellPermissionFromBusy) {
    struct Row {
        const char* log;
        DeviceTrouble trouble;
        const char* found, *opened;
    };
    const Row rows[] = {
        {"", DeviceTrouble::none, "NO DEVICE FOUND FOR DRIVER fx2lafw", "CAN NOT OPEN THE DEVICE OF fx2lafw"},
        {"fx2lafw: Failed to open potential device with VID:PID 0925:3881: LIBUSB_ERROR_ACCESS.\n", DeviceTrouble::permission,
         "NO PERMISSION FOR THE DEVICE OF fx2lafw - SEE README: PERMISSIONS",
         "NO PERMISSION FOR THE DEVICE OF fx2lafw - SEE README: PERMISSIONS"},
        {"fx2lafw: Unable to claim USB interface. Another program or driver has already claimed it.\n", DeviceTrouble::busy,
         "THE DEVICE OF fx2lafw IS BUSY: ANOTHER PROGRAM HAS IT OPEN", "THE DEVICE OF fx2lafw IS BUSY: ANOTHER PROGRAM HAS IT OPEN"},
        {"serial: Failed to open serial port /dev/ttyACM0: Permission denied.\n", DeviceTrouble::permission,
         "NO PERMISSION FOR THE DEVICE OF fx2lafw - SEE README: PERMISSIONS",
         "NO PERMISSION FOR THE DEVICE OF fx2lafw - SEE README: PERMISSIONS"},
        {"fx2lafw: Device failed to renumerate.\n", DeviceTrouble::none, "NO DEVICE FOUND FOR DRIVER fx2lafw",
         "CAN NOT OPEN THE DEVICE OF fx2lafw"},
    };
    // Each log is classified once for a search that found nothing and once for a device that would
    // not open. The two lines differ only when no trouble is recognised; permission and busy read
    // the same in both. The renumeration row shows that a failure message of another kind falls
    // back to the general lines, just as an empty log does.
    for (const Row& row : rows) {
        EXPECT_EQ(trouble_in(row.log), row.trouble) << row.log;
        EXPECT_EQ(nothing_found_line("fx2lafw", trouble_in(row.log)), row.found) << row.log;
        EXPECT_EQ(open_failed_line("fx2lafw", trouble_in(row.log)), row.opened) << row.log;
    }
}

} // namespace
} // namespace jex::sigrok
