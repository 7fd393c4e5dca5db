// A capture exported and imported again without options comes back byte for byte, whatever its
// settings, in all three formats, with --all and without: the settings ride along as a comment
// or a metadata key of our own, and the words the export leaves out with them.
#include <bit>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "jexcap_test_support.h"

namespace jexcap::testing {
namespace {

struct Capture {
    const char* name;
    float oscillator_mhz;
    std::int16_t clock_code, first_valid, last_valid, trigger_clocks;
    std::uint16_t pattern, mask;
};

// Samples that change at every rate of change: a few fast bits, slow ones, and stretches
// where nothing moves, so the exported runs and the words left out both vary.
CaptureImage make(const Capture& c) {
    CaptureImage image{};
    image.oscillator_mhz = c.oscillator_mhz;
    image.clock_code = c.clock_code;
    image.trigger_pattern = c.pattern;
    image.trigger_mask = c.mask;
    image.trigger_clocks = c.trigger_clocks;
    image.first_valid = c.first_valid;
    image.last_valid = c.last_valid;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < 8192; ++i) {
        state = state * 1103515245u + 12345u;
        const bool still = (i / 700) % 3 == 2;
        image.samples[i] = still ? 0x5A5A : static_cast<std::uint16_t>((state >> 16) ^ (i << 3));
    }
    return image;
}

const Capture kCaptures[] = {
    {"acquired_40MHz_div32", 40.0f, 3, 5, 8190, 1, 0x00A5, 0x000F},
    {"wrapped_48MHz_div2", 48.0f, 7, 1, 8190, 2, 0x00FF, 0x00FF},
    {"short_33_3MHz_div8", 33.3f, 5, 4000, 4200, 1, 0x0012, 0x0000},
    {"one_sample_40MHz_div4", 40.0f, 6, 4094, 4094, 2, 0x00F0, 0x000F},
    {"external_clock", 40.0f, 1, 100, 8191, 1, 0x0001, 0x00FE},
    {"code_not_offered", 40.0f, 2, 0, 8191, 1, 0x00FF, 0x00FF},
    {"odd_words", 25.175f, 4, -20, 9000, 7, 0xBEEF, 0x1234},
    {"no_oscillator", -5.0f, 7, 10, 20, 1, 0x00FF, 0x00FF},
    {"not_a_number", std::bit_cast<float>(0x7FC01234u), 9, 300, 8000, 2, 0x0000, 0x0000},
    {"empty_range", 40.0f, 3, 5000, 4000, 1, 0x00FF, 0x00FF},
};

class LosslessRoundTrip : public ::testing::Test {
protected:
    jex::testing::ScratchDir dir;
};

TEST_F(LosslessRoundTrip, ExportThenImportGivesBackTheSameFile) {
    for (const Capture& c : kCaptures) {
        const std::string capture = std::string(c.name) + ".cap";
        save_image(capture, make(c));
        const std::string original = slurp(capture);
        for (const char* format : {"vcd", "csv", "sr"}) {
            for (const char* options : {"", " --all", " --channels 8", " --all --channels 8"}) {
                SCOPED_TRACE(std::string(c.name) + " " + format + options);
                const std::string exported = std::string("out.") + format;
                const RunResult out = run_jexcap("export " + capture + " -o " + exported + options);
                if (c.first_valid > c.last_valid && std::string(options).find("--all") == std::string::npos) {
                    EXPECT_EQ(out.status, 1); // nothing to export without --all
                    continue;
                }
                ASSERT_EQ(out.status, 0) << out.err;
                const RunResult in = run_jexcap("import " + exported + " -o back.cap");
                ASSERT_EQ(in.status, 0) << in.err;
                EXPECT_EQ(in.err, "");
                EXPECT_TRUE(slurp("back.cap") == original) << run_jexcap("info back.cap").out;
            }
        }
    }
}

// The samples are what the file shows: an edit of a value comes back; the settings stay.
TEST_F(LosslessRoundTrip, EditedSamplesComeBackWithTheSettings) {
    save_image("run.cap", make(kCaptures[0]));
    ASSERT_EQ(run_jexcap("export run.cap -o run.csv").status, 0);
    std::string csv = slurp("run.csv");
    const std::size_t row = csv.find("\n0,");
    ASSERT_NE(row, std::string::npos);
    const std::size_t hex = csv.find(',', csv.find(',', row + 1) + 1) + 1;
    csv.replace(hex, 4, "abcd");
    spill("edited.csv", csv);
    ASSERT_EQ(run_jexcap("import edited.csv -o back.cap").status, 0);
    CaptureImage expected = make(kCaptures[0]);
    expected.samples[4094] = 0xABCD;
    save_image("expected.cap", expected);
    EXPECT_TRUE(slurp("back.cap") == slurp("expected.cap"));
}

// A file whose samples no longer match its settings, or whose settings were mangled, is told
// rather than put together wrongly; --period still takes it as any file.
TEST_F(LosslessRoundTrip, SettingsThatDoNotFitTheFileAreRefused) {
    save_image("run.cap", make(kCaptures[0]));
    ASSERT_EQ(run_jexcap("export run.cap -o run.csv").status, 0);
    ASSERT_EQ(run_jexcap("export run.cap -o run.vcd").status, 0);
    const std::string csv = slurp("run.csv"), vcd = slurp("run.vcd");
    std::string cut = csv;
    cut.erase(cut.find("\n-4089,") + 1, cut.find('\n', cut.find("\n-4089,") + 1) - cut.find("\n-4089,"));
    spill("cut.csv", cut);
    std::string mangled = vcd;
    mangled.replace(mangled.find("clock=3"), 7, "clock=x");
    spill("mangled.vcd", mangled);
    std::string rescaled = vcd;
    rescaled.replace(rescaled.find("$timescale 100 ns"), 17, "$timescale 10 ns");
    spill("rescaled.vcd", rescaled);
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"cut.csv", "cut.csv: its samples lie at buffer indices 6..8190, its jexlogic-capture settings say 5..8190"},
        {"mangled.vcd", "mangled.vcd: its jexlogic-capture settings are bad (bad clock=x)"},
        {"rescaled.vcd", "rescaled.vcd: its $timescale is not the one its jexlogic-capture settings call for"},
    };
    for (const Case& c : cases) {
        const RunResult run = run_jexcap(std::string("import ") + c.file + " -o back.cap");
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_EQ(run.err.rfind(std::string("jexcap: ") + c.message, 0), 0u) << run.err;
        EXPECT_EQ(run_jexcap(std::string("import ") + c.file + " -o back.cap --period 0.8").status, 0) << c.file;
    }
}

// A CSV without our comment lines (an older export, or one a spreadsheet saved) has only its
// time column: three decimals of microseconds, from which the rate with the fewest digits that
// fits is taken, so 24 MHz comes back as 24 MHz, not 48.0001 / 2.
TEST_F(LosslessRoundTrip, CsvWithoutSettingsGetsTheRoundestRateItsTimesAllow) {
    for (const float oscillator : {48.0f, 33.3f, 40.0f}) {
        SCOPED_TRACE(oscillator);
        Capture c = kCaptures[1];
        c.oscillator_mhz = oscillator;
        save_image("run.cap", make(c));
        const std::string csv = run_jexcap("export run.cap -o - --format csv").out;
        spill("plain.csv", csv.substr(0, csv.find("\n;") + 1));
        ASSERT_EQ(run_jexcap("import plain.csv -o back.cap").status, 0);
        CaptureImage back{};
        const std::string bytes = slurp("back.cap");
        jex::capture::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), back);
        EXPECT_EQ(back.oscillator_mhz, oscillator);
        EXPECT_EQ(back.clock_code, 7);
    }
}

} // namespace
} // namespace jexcap::testing
