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

const std::string kGolden = JEXCAP_GOLDEN_DIR;

TEST(Exporters, SmallCaptureMatchesTheGoldenVcdAndCsv) {
    const CaptureImage image = small_capture();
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
    EXPECT_NE(vcd.find("\n#1\n"), std::string::npos);
    EXPECT_NE(vcd.find("\n#9\n"), std::string::npos); // one past the ninth sample
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "clock,hex,binary");
}

TEST(Exporters, TimescaleIsTheCoarsestUnitHoldingThePeriod) {
    struct Case {
        double period_us;
        int magnitude;
        const char* unit;
        std::uint64_t ticks;
    };
    const Case cases[] = {
        {0.05, 10, "ns", 5},   {0.8, 100, "ns", 8}, {1.0, 1, "us", 1}, {0.025, 1, "ns", 25},
        {0.0600006, 100, "fs", 600006}, {2000.0, 1, "ms", 2}, {1e-9, 1, "fs", 1},
    };
    for (const Case& c : cases) {
        Timescale scale{};
        ASSERT_TRUE(choose_timescale(c.period_us, scale)) << c.period_us;
        EXPECT_EQ(scale.magnitude, c.magnitude) << c.period_us;
        EXPECT_STREQ(scale.unit, c.unit) << c.period_us;
        EXPECT_EQ(scale.ticks_per_sample, c.ticks) << c.period_us;
    }
    Timescale scale{};
    for (double absurd : {0.0, -1.0, 1e-12, 1e12}) EXPECT_FALSE(choose_timescale(absurd, scale)) << absurd;
}

#ifdef JEXCAP_HAVE_LIBZIP
std::string member(zip_t* archive, const char* name) {
    zip_stat_t info;
    if (zip_stat(archive, name, 0, &info) != 0) return "<missing>";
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
        zip_source_t* source = zip_source_buffer_create(archive_bytes.data(), archive_bytes.size(), 0, &zerr);
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &zerr);
        ASSERT_NE(archive, nullptr);
        EXPECT_EQ(member(archive, "version"), "2");
        const std::string meta = member(archive, "metadata");
        const std::string probes = "total probes=" + std::to_string(channels) + "\n";
        for (const std::string& line : {std::string("[global]\n"), std::string("[device 1]\ncapturefile=logic-1\n"), probes,
                                        std::string("samplerate=20000000\n"), std::string("probe1=D0\n"),
                                        "probe" + std::to_string(channels) + "=D" + std::to_string(channels - 1) + "\n",
                                        "unitsize=" + std::to_string(channels / 8) + "\n"})
            EXPECT_NE(meta.find(line), std::string::npos) << line << meta;
        const std::string logic = member(archive, "logic-1-1");
        ASSERT_EQ(logic.size(), 9u * static_cast<std::size_t>(channels / 8));
        const auto unit = static_cast<std::size_t>(channels / 8);
        EXPECT_EQ(static_cast<unsigned char>(logic[4 * unit]), 0x02);            // 0x8002, low byte first
        if (channels == 16) {
            EXPECT_EQ(static_cast<unsigned char>(logic[9]), 0x80);
        }
        zip_close(archive);
    }
}
#endif

} // namespace
} // namespace jexcap::testing
