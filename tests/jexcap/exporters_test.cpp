// The three export formats of a small capture, checked whole against golden files or decoded.
#include <string>

#include <gtest/gtest.h>

#include "jexcap/export/exporters.h"
#include "jexcap_test_support.h"

#ifdef JEXCAP_HAVE_LIBZIP
#include <zip.h>
#endif

namespace jexcap::testing {
namespace {

// The build has to define JEXCAP_GOLDEN_DIR as a string literal.
const std::string kGolden = JEXCAP_GOLDEN_DIR;

TEST(Exporters, SmallCaptureMatchesTheGoldenVcdAndCsv) {
    const CaptureImage image = small_capture();
    // The range is indices 4090..4098, which are clocks -4..4. Everything around it is 0xFFFF, so
    // an exporter that strays outside shows up as extra ones in the comparison.
    const ExportOptions options{valid_range(image), 16};
    std::string vcd, csv, error;
    ASSERT_TRUE(export_vcd(image, options, vcd, error));
    ASSERT_TRUE(export_csv(image, options, csv, error));
    EXPECT_EQ(vcd, slurp(kGolden + "/small.vcd"));
    EXPECT_EQ(csv, slurp(kGolden + "/small.csv"));
}

TEST(Exporters, EightChannelsLeaveTheHighByteOut) {
    const CaptureImage image = small_capture();
    const ExportOptions options{valid_range(image), 8};
    std::string vcd, csv, error;
    ASSERT_TRUE(export_vcd(image, options, vcd, error));
    ASSERT_TRUE(export_csv(image, options, csv, error));
    EXPECT_NE(vcd.find("$var wire 1 H D7 $end"), std::string::npos);
    EXPECT_EQ(vcd.find("D8"), std::string::npos);
    EXPECT_EQ(vcd.find("1I"), std::string::npos);
    // The leading newline ties the match to the start of a row, so a clock that merely ends in 0
    // cannot satisfy it.
    EXPECT_NE(csv.find("\n0,0.000,02,0000 0010\n"), std::string::npos) << csv; // 0x8002 at clock 0
}

TEST(Exporters, ExternalClockCountsOneTickASample) {
    CaptureImage image = small_capture();
    image.clock_code = 1;
    const ExportOptions options{valid_range(image), 16};
    std::string vcd, csv, error;
    ASSERT_TRUE(export_vcd(image, options, vcd, error));
    ASSERT_TRUE(export_csv(image, options, csv, error));
    EXPECT_NE(vcd.find("$comment external clock"), std::string::npos);
    EXPECT_NE(vcd.find("$timescale 1 us $end"), std::string::npos);
    // The second sample differs from the first (0x0000, then 0x0001), so a change has to be
    // written at tick 1.
    EXPECT_NE(vcd.find("\n#1\n"), std::string::npos);
    EXPECT_NE(vcd.find("\n#9\n"), std::string::npos); // one past the ninth sample
    // Without a rate there is no time to give, so the time column is absent rather than filled
    // with zeros.
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "clock,hex,binary");
}

// The units sigrok-cli's VCD output writes for these rates (sigrok_compare_test checks them
// against sigrok-cli itself), and the rounded time of a sample.
TEST(Exporters, TimescaleIsSigrokCliChoiceForTheRate) {
    struct Case {
        std::uint64_t rate_hz;
        const char* unit;
        std::int64_t tick_of_sample_1, tick_of_sample_5;
    };
    // Each tick is rounded from the sample's exact time, not summed from rounded periods. At 24
    // MHz a sample lasts 416.67 units of 100 ps: sample 1 is at 417, but sample 5 is at 2083, not
    // 5 * 417 = 2085. Rate 0 stands for the external clock, one tick of 1 us a sample.
    const Case cases[] = {
        {24'000'000, "100 ps", 417, 2083}, {12'000'000, "100 ps", 833, 4167}, {6'000'000, "1 ns", 167, 833},
        {3'000'000, "1 ns", 333, 1667},    {20'000'000, "10 ns", 5, 25},     {1'250'000, "100 ns", 8, 40},
        {16'650'000, "100 ps", 601, 3003}, {200'000, "1 us", 5, 25},         {1, "1 s", 1, 5},
        {33, "100 us", 303, 1515},         {0, "1 us", 1, 5},
    };
    for (const Case& c : cases) {
        const VcdTimescale scale = vcd_timescale(c.rate_hz);
        EXPECT_EQ(vcd_timescale_text(scale), c.unit) << c.rate_hz;
        EXPECT_EQ(vcd_sample_tick(1, scale), c.tick_of_sample_1) << c.rate_hz;
        EXPECT_EQ(vcd_sample_tick(5, scale), c.tick_of_sample_5) << c.rate_hz;
    }
}

#ifdef JEXCAP_HAVE_LIBZIP
std::string member(zip_t* archive, const char* name) {
    zip_stat_t info;
    // The marker makes an absent entry fail the caller's comparison with a readable value.
    if (zip_stat(archive, name, 0, &info) != 0) return "<missing>";
    // The size in info is the uncompressed one, so the buffer holds the whole entry.
    std::string data(static_cast<std::size_t>(info.size), '\0');
    zip_file_t* file = zip_fopen(archive, name, 0);
    zip_fread(file, data.data(), info.size);
    zip_fclose(file);
    return data;
}

TEST(Exporters, SessionHoldsVersionMetadataAndRawSamples) {
    for (int channels : {16, 8}) {
        SCOPED_TRACE(channels);
        const CaptureImage image = small_capture();
        std::string archive_bytes, error;
        ASSERT_TRUE(export_session(image, {valid_range(image), channels}, archive_bytes, error)) << error;
        zip_error_t zerr;
        // The 0 leaves the buffer's ownership with archive_bytes, which must therefore stay alive
        // and unchanged until zip_close.
        zip_source_t* source = zip_source_buffer_create(archive_bytes.data(), archive_bytes.size(), 0, &zerr);
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &zerr);
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(member(archive, "version"), "2");
        const std::string meta = member(archive, "metadata");
        const std::string probes = "total probes=" + std::to_string(channels) + "\n";
        // Probes count from 1 and channels from 0, so the last line is probe16=D15 or probe8=D7.
        // The rate is 40 MHz / 2, and unitsize is the bytes in a sample, 2 or 1.
        for (const std::string& line : {std::string("[global]\n"), std::string("[device 1]\ncapturefile=logic-1\n"), probes,
                                        std::string("samplerate=20000000\n"), std::string("probe1=D0\n"),
                                        "probe" + std::to_string(channels) + "=D" + std::to_string(channels - 1) + "\n",
                                        "unitsize=" + std::to_string(channels / 8) + "\n"})
            EXPECT_NE(meta.find(line), std::string::npos) << line << meta;
        const std::string logic = member(archive, "logic-1-1");
        // Nine samples make 18 bytes or 9. This is an ASSERT because the checks below index into
        // the data.
        ASSERT_EQ(logic.size(), 9u * static_cast<std::size_t>(channels / 8));
        const auto unit = static_cast<std::size_t>(channels / 8);
        // The fifth sample, index 4094, starts at byte 8 with 16 channels and at byte 4 with 8.
        EXPECT_EQ(static_cast<unsigned char>(logic[4 * unit]), 0x02);            // 0x8002, low byte first
        // Byte 9 is the high half of that same sample. With 8 channels the data ends at byte 8, so
        // there is no such byte to check.
        if (channels == 16) {
            EXPECT_EQ(static_cast<unsigned char>(logic[9]), 0x80);
        }
        // Closing also releases the source, which the archive took over when it opened.
        zip_close(archive);
    }
}
#endif

} // namespace
} // namespace jexcap::testing
