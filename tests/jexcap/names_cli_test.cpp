// Channel names through jexcap: export writes them as signal and probe names, import writes the
// names of the signals it read in the analyzer's JEXLOGIC.NAM form, and back again.
#include <string>

#include <gtest/gtest.h>

#include "jexcap_test_support.h"

namespace jexcap::testing {
namespace {

// Runs the program on one board capture in a scratch directory and compares the text it leaves
// behind with literal expectations. The fixture saves board.cap before a test body starts; the
// bodies put name files beside it and read the results back by relative path. The first test goes
// one way, from name files to VCD variables. The second chains export into import, so its later
// checks depend on files that earlier steps wrote.
class NamesCli : public ::testing::Test {
protected:
    void SetUp() override { save_image("board.cap", board_capture(5, 8190)); }
    jex::testing::ScratchDir dir;
};

TEST_F(NamesCli, ExportNamesSignalsAndProbesFromJexlogicNamOrTheFileGiven) {
    spill("JEXLOGIC.NAM", "4 RX\n5 SCLK\n");
    ASSERT_EQ(run_jexcap("export board.cap -o out.vcd").status, 0);
    const std::string vcd = slurp("out.vcd");
    EXPECT_NE(vcd.find("$var wire 1 E RX $end"), std::string::npos) << vcd.substr(0, 800);
    EXPECT_NE(vcd.find("$var wire 1 F SCLK $end"), std::string::npos);
    EXPECT_NE(vcd.find("$var wire 1 G D6 $end"), std::string::npos);
    spill("other.nam", "0 CLK\n");
    ASSERT_EQ(run_jexcap("export board.cap -o out.vcd --names other.nam").status, 0);
    // The given file replaces JEXLOGIC.NAM and is not merged with it: the default file still calls
    // channel 4 RX, yet variable E is D4 again.
    EXPECT_NE(slurp("out.vcd").find("$var wire 1 A CLK $end"), std::string::npos);
    EXPECT_NE(slurp("out.vcd").find("$var wire 1 E D4 $end"), std::string::npos);
    const RunResult missing = run_jexcap("export board.cap -o out2.vcd --names nosuch.nam");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nosuch.nam: cannot read the channel names"), std::string::npos) << missing.err;
    EXPECT_EQ(run_jexcap("info board.cap --names other.nam").status, 2);
}

TEST_F(NamesCli, ImportWritesTheSignalsNamesAndAnExportWithThemComesBackTheSame) {
    spill("JEXLOGIC.NAM", "4 RX\n5 SCLK\n15 LAST\n");
    for (const char* format : {"vcd", "sr"}) {
        SCOPED_TRACE(format);
        const std::string out = std::string("out.") + format;
        ASSERT_EQ(run_jexcap("export board.cap -o " + out).status, 0);
        const RunResult run = run_jexcap("import " + out + " -o back.cap --names back.nam");
        ASSERT_EQ(run.status, 0) << run.err;
        // Channels still under their D names get no line.
        EXPECT_EQ(slurp("back.nam"), "# channel names: the channel (0-15) and its name, one word\n4 RX\n5 SCLK\n15 LAST\n");
        EXPECT_EQ(slurp("back.cap"), slurp("board.cap")) << "the names keep every channel where it was";
    }
    // Signals of another tool take channels in order, a vector one per bit.
    spill("other.vcd", "$timescale 1 us $end\n$var wire 1 ! clk $end\n$var wire 3 \" bus [2:0] $end\n$enddefinitions $end\n"
                       "#0\n0!\nb101 \"\n#5\n1!\n#10\n");
    // The scalar takes channel 0 and the vector channels 1 to 3, lowest bit first, so bus[0] is
    // channel 1.
    ASSERT_EQ(run_jexcap("import other.vcd -o other.cap --period 1 --names other.nam").status, 0);
    EXPECT_EQ(slurp("other.nam"),
              "# channel names: the channel (0-15) and its name, one word\n0 clk\n1 bus[0]\n2 bus[1]\n3 bus[2]\n");
    ASSERT_EQ(run_jexcap("import other.vcd -o plain.cap --period 1").status, 0);
    EXPECT_EQ(slurp("JEXLOGIC.NAM"), "4 RX\n5 SCLK\n15 LAST\n") << "without --names nothing is written";
}

} // namespace
} // namespace jexcap::testing
