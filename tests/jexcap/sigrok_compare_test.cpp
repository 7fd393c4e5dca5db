// Our exports beside sigrok-cli's own: the VCD we write is the one sigrok-cli writes for the same
// samples at the same rate (unit and every rounded time), so a reader that samples every unit
// makes no more samples of ours than of its own; and our session, with its key of our own, is
// read by sigrok-cli sample for sample.
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jexcap_test_support.h"

namespace jexcap::testing {
namespace {

// A VCD's changes as "#time name=value" lines, whatever the identifiers and the layout.
std::vector<std::string> changes(const std::string& vcd, std::string& timescale) {
    std::istringstream in(vcd);
    std::map<std::string, std::string> names;
    std::vector<std::string> out;
    std::string word, time;
    while (in >> word) {
        if (word == "$comment") {
            while (in >> word && word != "$end") {
            }
        } else if (word == "$timescale") {
            std::string magnitude, unit;
            in >> magnitude >> unit;
            timescale = magnitude + " " + unit;
        } else if (word == "$var") {
            std::string type, width, id, name;
            in >> type >> width >> id >> name;
            names[id] = name;
        } else if (word[0] == '#') {
            time = word;
            out.push_back(time);
        } else if ((word[0] == '0' || word[0] == '1') && names.count(word.substr(1))) {
            out.push_back(time + " " + names[word.substr(1)] + "=" + word[0]);
        }
    }
    return out;
}

class SigrokCompare : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_sigrok_cli()) GTEST_SKIP() << "sigrok-cli is not installed (apt-get install sigrok-cli)";
    }
    jex::testing::ScratchDir dir;
};

TEST_F(SigrokCompare, OurVcdIsTheOneSigrokCliWritesForTheRate) {
    struct Case {
        float oscillator;
        std::int16_t code;
        const char* timescale;
    };
    const Case cases[] = {{48.0f, 7, "100 ps"}, {48.0f, 6, "100 ps"}, {48.0f, 5, "1 ns"}, {48.0f, 4, "1 ns"},
                          {40.0f, 7, "10 ns"},  {40.0f, 3, "100 ns"}, {33.3f, 7, "100 ps"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.oscillator) + " MHz, code " + std::to_string(c.code));
        CaptureImage image = board_capture(3000, 4200);
        image.oscillator_mhz = c.oscillator;
        image.clock_code = c.code;
        save_image("run.cap", image);
        ASSERT_EQ(run_jexcap("export run.cap -o ours.vcd").status, 0);
        ASSERT_EQ(run_jexcap("export run.cap -o ours.sr").status, 0);
        ASSERT_EQ(std::system("sigrok-cli -i ours.sr -O vcd -o theirs.vcd"), 0);
        std::string our_scale, their_scale;
        const std::vector<std::string> ours = changes(slurp("ours.vcd"), our_scale);
        const std::vector<std::string> theirs = changes(slurp("theirs.vcd"), their_scale);
        EXPECT_EQ(our_scale, c.timescale);
        EXPECT_EQ(their_scale, c.timescale);
        EXPECT_GT(ours.size(), 1000u);
        EXPECT_EQ(ours, theirs);
        // Read back by sigrok-cli: as many samples from ours as from its own, and at most 1000 a sample.
        ASSERT_EQ(std::system("sigrok-cli -I vcd -i ours.vcd -O binary -o ours.bin 2>/dev/null && "
                              "sigrok-cli -I vcd -i theirs.vcd -O binary -o theirs.bin 2>/dev/null"),
                  0);
        const std::size_t samples = slurp("ours.bin").size() / 2;
        EXPECT_EQ(samples, slurp("theirs.bin").size() / 2);
        EXPECT_LE(samples, 1201u * 1000u);
    }
}

// sigrok-cli's VCD rounds each sample's time to its unit (100 ps at 24 MHz): read at its own
// rate (it says it in a comment) or at the period given, every sample comes back.
TEST_F(SigrokCompare, SigrokCliVcdComesBackSampleForSample) {
    struct Case {
        float oscillator;
        const char* period_us;
    };
    for (const Case& c : {Case{48.0f, "0.041666666666666664"}, Case{33.3f, "0.06006006006006006"}, Case{40.0f, "0.8"}}) {
        SCOPED_TRACE(c.oscillator);
        CaptureImage image = board_capture(0, 8191);
        image.oscillator_mhz = c.oscillator;
        image.clock_code = c.oscillator == 40.0f ? 3 : 7;
        std::uint32_t state = 1;
        for (std::uint16_t& sample : image.samples) sample = static_cast<std::uint16_t>((state = state * 1103515245u + 12345u) >> 16);
        save_image("run.cap", image);
        ASSERT_EQ(run_jexcap("export run.cap -o ours.sr").status, 0);
        ASSERT_EQ(std::system("sigrok-cli -i ours.sr -O vcd -o theirs.vcd"), 0);
        for (const std::string& options : {std::string(), std::string(" --period ") + c.period_us}) {
            SCOPED_TRACE(options);
            const RunResult run = run_jexcap("import theirs.vcd -o back.cap" + options);
            ASSERT_EQ(run.status, 0) << run.err;
            const std::string bytes = slurp("back.cap");
            CaptureImage back{};
            jex::capture::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), back);
            EXPECT_EQ(back.first_valid, 0);
            EXPECT_EQ(back.last_valid, 8191);
            EXPECT_EQ(back.samples, image.samples);
        }
    }
}

TEST_F(SigrokCompare, SigrokCliReadsOurSessionWithItsOwnKeySampleForSample) {
    const CaptureImage image = board_capture(5, 8190);
    save_image("run.cap", image);
    for (const char* channels : {"16", "8"}) {
        SCOPED_TRACE(channels);
        ASSERT_EQ(run_jexcap(std::string("export run.cap -o ours.sr --channels ") + channels).status, 0);
        ASSERT_NE(slurp("ours.sr").size(), 0u);
        const RunResult show = run_program("sigrok-cli", "-i ours.sr --show");
        ASSERT_EQ(show.status, 0) << show.err;
        EXPECT_NE(show.out.find("Samplerate: 1250000"), std::string::npos) << show.out;
        ASSERT_EQ(std::system("sigrok-cli -i ours.sr -O binary -o theirs.bin"), 0);
        std::string expected;
        for (int i = 5; i <= 8190; ++i) {
            expected += static_cast<char>(image.samples[i] & 0xFF);
            if (std::string(channels) == "16") expected += static_cast<char>(image.samples[i] >> 8);
        }
        EXPECT_TRUE(slurp("theirs.bin") == expected);
    }
}

} // namespace
} // namespace jexcap::testing
