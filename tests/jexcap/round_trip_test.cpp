// Capture -> VCD -> capture, and sampling a dump at other periods.
#include <string>

#include <gtest/gtest.h>

#include "jexcap/export/exporters.h"
#include "jexcap/import/sampler.h"
#include "jexcap/import/vcd_reader.h"
#include "jexcap_test_support.h"

namespace jexcap::testing {
namespace {

// The valid range an acquisition that triggered at once leaves.
constexpr std::int16_t kFirst = 5, kLast = 8190;

// Exports the range to VCD text and samples that text into a fresh capture. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value. The sampler fills `back` by
// reference, and result() comes after the whole dump has been read. `back` starts zeroed, so
// indices without a sample stay 0.
CaptureImage through_vcd(const CaptureImage& image, SampleRange range, const ImportOptions& import) {
    std::string vcd, error;
    EXPECT_TRUE(export_vcd(image, {range, 16}, vcd, error)) << error;
    CaptureImage back{};
    Sampler sampler(import, back);
    std::vector<std::string> notes;
    EXPECT_TRUE(read_vcd(vcd, sampler, notes, error)) << error;
    EXPECT_TRUE(sampler.result(error)) << error;
    return back;
}

TEST(RoundTrip, ValidRangeComesBackAtItsPlaceWithTheTriggerTime) {
    const CaptureImage image = board_capture(kFirst, kLast);
    const double trigger_us = (4094 - image.first_valid) * 0.8; // the VCD starts at the first valid sample
    // The trigger belongs at index 4094. With the first valid index 5 it lies 4089 samples, or
    // 3271.2 us, into the dump, which puts the first sample back at index 5.
    const CaptureImage back = through_vcd(image, valid_range(image), {0.8, true, trigger_us});
    EXPECT_EQ(back.first_valid, 5);
    EXPECT_EQ(back.last_valid, 8190);
    for (int i = 5; i <= 8190; ++i) ASSERT_EQ(back.samples[i], image.samples[i]) << "index " << i;
    EXPECT_EQ(back.clock_code, 7);
    EXPECT_FLOAT_EQ(2.0f / back.oscillator_mhz, 0.8f);
}

TEST(RoundTrip, WholeBufferComesBackWithTheDefaultTrigger) {
    const CaptureImage image = board_capture(kFirst, kLast);
    // No trigger time is given, so the dump's first sample goes to index 0. The samples outside
    // the valid range must survive too, as the whole arrays are compared.
    const CaptureImage back = through_vcd(image, whole_buffer(), {0.8, false, 0.0});
    EXPECT_EQ(back.first_valid, 0);
    EXPECT_EQ(back.last_valid, 8191);
    EXPECT_EQ(back.samples, image.samples);
}

TEST(RoundTrip, SamplingAtTwiceThePeriodTakesEveryOtherSample) {
    const CaptureImage image = board_capture(kFirst, kLast);
    const CaptureImage back = through_vcd(image, whole_buffer(), {1.6, true, 4094 * 0.8});
    // Index j of the new capture is index 4094 + 2 (j - 4094) of the old one.
    EXPECT_EQ(back.first_valid, 2047);
    // Index 6142 maps to old index 8190; 6143 would need 8192, one past the buffer. At the other
    // end 2047 maps to 0, so 2046 stays unwritten.
    EXPECT_EQ(back.last_valid, 6142);
    for (int j = 2047; j <= 6142; ++j) ASSERT_EQ(back.samples[j], image.samples[4094 + 2 * (j - 4094)]) << "index " << j;
    EXPECT_EQ(back.samples[2046], 0);
}

// A dump a second into its time axis, in nanoseconds: samples fall on the changes exactly.
TEST(RoundTrip, SamplesLandOnChangesFarAlongTheTimeAxis) {
    const std::string vcd = "$timescale 1 ns $end $var wire 1 ! D0 $end $enddefinitions $end\n"
                            "#1000000000 1!\n#1000000400 0!\n#1000000800 1!\n#1000001200\n";
    CaptureImage back{};
    // Times count from the first stamp, so the samples fall at 0, 400 and 800 ns, each taking the
    // value that starts there. Rounding slightly early would read the level before the change. The
    // last stamp only ends the dump and gives no fourth sample.
    Sampler sampler({0.4, false, 0.0}, back);
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(read_vcd(vcd, sampler, notes, error)) << error;
    ASSERT_TRUE(sampler.result(error)) << error;
    EXPECT_EQ(back.first_valid, 0);
    EXPECT_EQ(back.last_valid, 2);
    EXPECT_EQ(back.samples[0], 1);
    EXPECT_EQ(back.samples[1], 0);
    EXPECT_EQ(back.samples[2], 1);
}

TEST(RoundTrip, DumpOutsideTheBufferIsRefused) {
    const CaptureImage image = board_capture(kFirst, kLast);
    std::string vcd, error;
    ASSERT_TRUE(export_vcd(image, {valid_range(image), 16}, vcd, error));
    CaptureImage back{};
    // A trigger 10 s in puts index 0 about 3.3 ms before that, long after this dump of some 6.5 ms
    // has ended. Reading still succeeds; only result() reports that nothing was sampled.
    Sampler sampler({0.8, true, 1e7}, back);
    std::vector<std::string> notes;
    ASSERT_TRUE(read_vcd(vcd, sampler, notes, error));
    EXPECT_FALSE(sampler.result(error));
    EXPECT_NE(error.find("no sample falls within"), std::string::npos);
}

} // namespace
} // namespace jexcap::testing
