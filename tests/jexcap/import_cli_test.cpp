// jexcap import as a user runs it: every format, standard input, files written by sigrok-cli,
// and what it says when the input is not what it should be.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "jexcap_test_support.h"

namespace jexcap::testing {
namespace {

namespace fs = std::filesystem;

// The board capture's valid range starts at index 5: its exports start there, 4089 samples
// (3271.2 us at 0.8 us) before the trigger.
const std::string kAtTheTrigger = " --trigger 3271.2";

class ImportCli : public ::testing::Test {
protected:
    void SetUp() override { save_image("board.cap", board_capture(5, 8190)); }
    // The capture as CSV rows: samples, valid range and period in one text, without the comment
    // lines of the settings (those tools do not keep).
    static std::string rows(const std::string& capture) {
        const std::string csv = run_jexcap("export " + capture + " -o - --format csv").out;
        return csv.substr(0, csv.find("\n;") + 1);
    }
    jex::testing::ScratchDir dir;
};

// Given --period or --trigger, a file of ours imports as any other: its samples land where the
// options put them (lossless_round_trip_test has the round trip that restores the settings too).
TEST_F(ImportCli, EachFormatComesBackAsTheSameCaptureAtTheTimesAskedFor) {
    const std::string expected = rows("board.cap");
    struct Case {
        const char* file;
        const char* import_options;
    };
    const std::string vcd_options = " --period 0.8" + kAtTheTrigger;
    const Case cases[] = {{"out.vcd", vcd_options.c_str()}, {"out.csv", " --period 0.8"}, {"out.sr", kAtTheTrigger.c_str()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(run_jexcap(std::string("export board.cap -o ") + c.file).status, 0);
        RunResult run = run_jexcap(std::string("import ") + c.file + " -o back.cap" + c.import_options);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        EXPECT_EQ(rows("back.cap"), expected);
    }
    // With --period alone a session's first sample lands on index 0.
    ASSERT_EQ(run_jexcap("import out.sr -o first.cap --period 0.8").status, 0);
    const std::string info = run_jexcap("info first.cap").out;
    EXPECT_NE(info.find("sample period: 0.8 us"), std::string::npos) << info;
    EXPECT_NE(info.find("valid range: 0..8185"), std::string::npos) << info;
}

TEST_F(ImportCli, StandardInputReadsAsAFileDoes) {
    ASSERT_EQ(run_jexcap("export board.cap -o out.vcd").status, 0);
    ASSERT_EQ(run_jexcap("export board.cap -o out.csv").status, 0);
    const std::string expected = rows("board.cap");
    ASSERT_EQ(run_jexcap("import - -o piped.cap --period 0.8" + kAtTheTrigger, "cat out.vcd").status, 0);
    EXPECT_EQ(rows("piped.cap"), expected);
    ASSERT_EQ(run_jexcap("import - -o redirected.cap --period 0.8 < out.csv").status, 0);
    EXPECT_EQ(rows("redirected.cap"), expected);
}

// sigrok-cli reads our session and writes its own session and VCD of it; both come back.
TEST_F(ImportCli, SigrokCliFilesOfOurCaptureComeBack) {
    if (!have_sigrok_cli()) GTEST_SKIP() << "sigrok-cli is not installed (apt-get install sigrok-cli)";
    ASSERT_EQ(run_jexcap("export board.cap -o ours.sr").status, 0);
    ASSERT_EQ(std::system("sigrok-cli -i ours.sr -o theirs.sr && sigrok-cli -i ours.sr -O vcd -o theirs.vcd"), 0);
    const std::string expected = rows("board.cap");
    RunResult session = run_jexcap("import theirs.sr -o from_sr.cap" + kAtTheTrigger);
    ASSERT_EQ(session.status, 0) << session.err;
    EXPECT_EQ(rows("from_sr.cap"), expected);
    RunResult vcd = run_jexcap("import theirs.vcd -o from_vcd.cap --period 0.8" + kAtTheTrigger);
    ASSERT_EQ(vcd.status, 0) << vcd.err;
    EXPECT_EQ(rows("from_vcd.cap"), expected);
}

// A session from sigrok's demo device (8 logic probes beside analog ones, "200 kHz") reads as
// sigrok-cli's own VCD of it does (less the lines of analog values that sigrok-cli puts there).
TEST_F(ImportCli, SigrokDemoSessionReadsAsItsVcd) {
    if (!have_sigrok_cli()) GTEST_SKIP() << "sigrok-cli is not installed (apt-get install sigrok-cli)";
    ASSERT_EQ(std::system("sigrok-cli -d demo --samples 3000 -o demo.sr >/dev/null 2>&1 && "
                          "sigrok-cli -i demo.sr -O vcd | grep -v '^A[0-9]*:' >demo.vcd"),
              0);
    RunResult session = run_jexcap("import demo.sr -o from_sr.cap");
    ASSERT_EQ(session.status, 0) << session.err;
    RunResult vcd = run_jexcap("import demo.vcd -o from_vcd.cap --period 5");
    ASSERT_EQ(vcd.status, 0) << vcd.err;
    EXPECT_EQ(rows("from_sr.cap"), rows("from_vcd.cap"));
    EXPECT_NE(run_jexcap("info from_sr.cap").out.find("valid range: 0..2999"), std::string::npos);
}

bool has_control_bytes(const std::string& text) {
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || static_cast<unsigned char>(c) >= 0x7F) return true;
    return false;
}

// One line naming the cause, every byte of the input in it printable, exit 1, and the output
// that was there before left as it was.
TEST_F(ImportCli, BadInputGetsOneSafeLineNamingTheCause) {
    ASSERT_EQ(run_jexcap("export board.cap -o good.sr").status, 0);
    const std::string session = slurp("good.sr");
    spill("half.sr", session.substr(0, session.size() / 2));
    spill("empty.vcd", "");
    spill("open.vcd", "$timescale 1 ns $end\n$var wire 1 ! D0 $end\n#0 1!\n");
    spill("cut.vcd", "$timescale 1 ns $end\n$var wire 1 ! D0 $end\n");
    spill("wide.vcd", "$timescale 1 ns $end $var wire 2000000 ! bus $end $enddefinitions $end #0");
    spill("escape.vcd", "\x1b]52;c;ZXZpbA==\x07\x1b[2J");
    spill("id.vcd", "$timescale 1 ns $end $var wire 1 ! D0 $end $enddefinitions $end #0 1\x1b[31m\n");
    spill("row.csv", "clock,hex,binary\n0,0001,0000 0000 0000 0001\n1,zz,x\n");
    spill("clock.csv", "clock,hex,binary\n5000,0001,0000 0000 0000 0001\n");
    spill("out.cap", "old output");
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {".", ".: is a directory, not a file"},
        {"missing.vcd --period 1", "missing.vcd: cannot open (No such file or directory)"},
        {"'new\x1b[2Jname.vcd' --period 1", "new\\x1b[2Jname.vcd: cannot open"},
        {"empty.vcd", "empty.vcd: empty: not a VCD, CSV or session file"},
        {"open.vcd --period 1", "open.vcd: the header has no $enddefinitions before '#0'"},
        {"cut.vcd --period 1", "cut.vcd: truncated: the header has no $enddefinitions"},
        {"wide.vcd --period 1", "wide.vcd: $var 'bus' is 2000000 bits wide, over the limit of 1048576"},
        {"escape.vcd", "escape.vcd: not a VCD, CSV or session file: it begins with '\\x1b]52;c;ZXZpbA==\\x07\\x1b[2J'"},
        {"id.vcd --period 1", "id.vcd: unknown identifier '\\x1b[31m'"},
        {"half.sr", "half.sr: not a readable session file"},
        {"piped.sr", "standard input: a session file is a zip archive"},
        {"row.csv", "row.csv: line 3: malformed row '1,zz,x'"},
        {"clock.csv", "clock.csv: line 2: clock 5000 is outside a capture's -4094..4097"},
    };
    for (const Case& c : cases) {
        // A session through a pipe cannot be read from its end.
        const RunResult run = c.args == "piped.sr" ? run_jexcap("import - -o out.cap", "cat good.sr")
                                                   : run_jexcap("import " + c.args + " -o out.cap");
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_EQ(run.err.rfind("jexcap: " + c.message, 0), 0u) << c.args << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << ": " << run.err;
        EXPECT_FALSE(has_control_bytes(run.err)) << c.args;
    }
    EXPECT_EQ(slurp("out.cap"), "old output");
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A FIFO or a pipe that ends inside the header, or inside a vector value: told, nothing written.
TEST_F(ImportCli, InputThatEndsEarlyIsTold) {
    ASSERT_EQ(run_jexcap("export board.cap -o out.vcd").status, 0);
    ASSERT_EQ(std::system("mkfifo header.fifo"), 0);
    RunResult fifo = run_jexcap("import header.fifo -o x.cap --period 1", "(head -c 300 out.vcd >header.fifo &) ; true");
    EXPECT_EQ(fifo.status, 1);
    EXPECT_NE(fifo.err.find("header.fifo: truncated: "), std::string::npos) << fifo.err;
    RunResult value = run_jexcap("import - -o x.cap --period 1", "printf '$timescale 1 ns $end $var wire 4 ! bus $end $enddefinitions $end #0 b101'");
    EXPECT_EQ(value.status, 1);
    EXPECT_NE(value.err.find("standard input: truncated: value 'b101' has no identifier"), std::string::npos) << value.err;
    EXPECT_FALSE(fs::exists("x.cap"));
}

TEST_F(ImportCli, MissingOrMisplacedTimingIsBadUsage) {
    spill("out.vcd", "$timescale 1 ns $end $var wire 1 ! D0 $end $enddefinitions $end #0 1! #5");
    ASSERT_EQ(run_jexcap("export board.cap -o out.csv").status, 0);
    RunResult vcd = run_jexcap("import out.vcd -o x.cap");
    EXPECT_EQ(vcd.status, 2);
    EXPECT_NE(vcd.err.find("a VCD has no sample rate: import needs --period US"), std::string::npos) << vcd.err;
    RunResult csv = run_jexcap("import out.csv -o x.cap --trigger 5");
    EXPECT_EQ(csv.status, 2);
    EXPECT_NE(csv.err.find("--trigger does not apply to a CSV"), std::string::npos) << csv.err;
    EXPECT_FALSE(fs::exists("x.cap"));
}

// Signals beyond the 16 channels are told once, with their count, and the import goes on.
TEST_F(ImportCli, ManyLeftOutSignalsMakeOneLine) {
    std::string text = "$timescale 1 us $end\n";
    for (int i = 0; i < 40; ++i) text += "$var wire 1 s" + std::to_string(i) + " sig" + std::to_string(i) + " $end\n";
    text += "$enddefinitions $end\n#0 1s0 1s39\n#10\n";
    spill("many.vcd", text);
    RunResult run = run_jexcap("import many.vcd -o many.cap --period 1");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "jexcap: many.vcd: 24 signals left out, from 'sig16' on: all 16 channels are taken\n");
}

} // namespace
} // namespace jexcap::testing
