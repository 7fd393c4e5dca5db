// The built jexcap program: exit statuses, messages, and what it leaves on disk.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "jexcap_test_support.h"

namespace jexcap::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built program's info, export and import commands on a small known capture and checks
// the exit status, both output streams and the files left behind. SetUp saves that capture as
// small.cap before each test, and the commands find it by its bare name in the working folder.
// Expected texts are either golden files from JEXCAP_GOLDEN_DIR or parts of messages. Usage errors
// give 2 and failures with the files themselves give 1.
class JexcapCli : public ::testing::Test {
protected:
    void SetUp() override { save_image("small.cap", small_capture()); }
    jex::testing::ScratchDir dir;
};

TEST_F(JexcapCli, HelpAndVersionGoToStandardOutput) {
    RunResult help = run_jexcap("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: jexcap COMMAND", 0), 0u);
    EXPECT_NE(help.out.find("--trigger TIME"), std::string::npos);
    EXPECT_TRUE(help.err.empty());
    RunResult version = run_jexcap("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("jexcap ", 0), 0u);
}

TEST_F(JexcapCli, InfoPrintsTheSettings) {
    RunResult run = run_jexcap("info small.cap");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, slurp(std::string(JEXCAP_GOLDEN_DIR) + "/small.info"));
}

TEST_F(JexcapCli, BadUsageExitsWithTwo) {
    // in.vcd does not exist, yet its cases must give 2 and not 1: the arguments are judged before
    // any input is opened.
    const char* cases[] = {
        "",
        "frobnicate small.cap",
        "info",
        "info small.cap other.cap",
        "info small.cap --bogus",
        "export small.cap",
        "export small.cap -o",
        "export small.cap -o x.vcd --format pdf",
        "export small.cap -o x.vcd --channels 12",
        "import in.vcd -o x.cap --period 0",
        "import in.vcd -o x.cap --period abc",
        "import in.vcd -o x.cap --period 1 --trigger",
    };
    for (const char* args : cases) {
        RunResult run = run_jexcap(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_EQ(run.err.rfind("jexcap: ", 0), 0u) << args << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << args;
    }
    EXPECT_FALSE(fs::exists("x.vcd"));
    EXPECT_FALSE(fs::exists("x.cap"));
}

// Bad input exits with 1, and an output that was there before is left as it was.
TEST_F(JexcapCli, BadInputExitsWithOneAndLeavesTheOutputAlone) {
    // 600 bytes is far from the 16896 of a capture file, so its length alone gives it away.
    spill("short.cap", std::string(600, '\0'));
    // Only the identifier ! is declared, so the change of ? at time 0 has no channel to go to.
    spill("bad.vcd", "$timescale 1 ns $end $var wire 1 ! D0 $end $enddefinitions $end #0 1? \n");
    spill("out.file", "old output");
    struct Case {
        const char* args;
        const char* message;
    };
    // Every write to /dev/full fails for lack of space, which tests an output that opens but can
    // not be written.
    const Case cases[] = {
        {"info missing.cap", "missing.cap: cannot open"},
        {"info .", ".: is a directory, not a file"},
        {"info short.cap", "not a capture file (600 bytes"},
        {"export missing.cap -o out.file", "cannot open"},
        {"export short.cap -o out.file --format csv", "not a capture file"},
        {"import bad.vcd -o out.file --period 1", "bad.vcd: unknown identifier '?'"},
        {"import missing.vcd -o out.file --period 1", "missing.vcd: cannot open (No such file or directory)"},
        {"export small.cap -o /dev/full", "/dev/full: cannot write"},
        {"export small.cap -o no/such/dir/x.vcd", "cannot create"},
    };
    for (const Case& c : cases) {
        RunResult run = run_jexcap(c.args);
        EXPECT_EQ(run.status, 1) << c.args;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
    }
    EXPECT_EQ(slurp("out.file"), "old output");
    std::size_t entries = 0;
    // Counts everything in the folder, so a temporary file left by any of the failed runs would
    // show up.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, 4u); // small.cap, short.cap, bad.vcd, out.file: no temporary files
}

TEST_F(JexcapCli, EmptyValidRangeNeedsAll) {
    CaptureImage image = small_capture();
    // A first valid sample after the last one makes the range empty. Export then refuses and
    // points to --all, which ignores the range.
    image.first_valid = 500;
    image.last_valid = 100;
    save_image("empty.cap", image);
    RunResult run = run_jexcap("export empty.cap -o x.vcd");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("--all"), std::string::npos);
    EXPECT_EQ(run_jexcap("export empty.cap -o x.vcd --all").status, 0);
}

TEST_F(JexcapCli, FormatFollowsTheExtensionAndDashIsStandardOutput) {
    ASSERT_EQ(run_jexcap("export small.cap -o out.csv").status, 0);
    EXPECT_EQ(slurp("out.csv"), slurp(std::string(JEXCAP_GOLDEN_DIR) + "/small.csv"));
    RunResult run = run_jexcap("export small.cap -o - --format vcd");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, slurp(std::string(JEXCAP_GOLDEN_DIR) + "/small.vcd"));
}

TEST_F(JexcapCli, ImportedCaptureExportsTheSameSamples) {
    // --all takes the samples outside the valid range along, so the way there and back is checked
    // over the whole buffer.
    ASSERT_EQ(run_jexcap("export small.cap --all -o all.vcd").status, 0);
    // The period has to be that of small.cap, or the times in the two VCD files would not agree.
    RunResult run = run_jexcap("import all.vcd -o back.cap --period 0.05");
    ASSERT_EQ(run.status, 0) << run.err;
    // An imported capture has the full fixed size, however few changes the VCD held.
    EXPECT_EQ(fs::file_size("back.cap"), 16896u);
    ASSERT_EQ(run_jexcap("export back.cap --all -o back.vcd").status, 0);
    // Same changes at the same times; only the header's comments may differ.
    auto body = [](const std::string& vcd) { return vcd.substr(vcd.find("$timescale")); };
    EXPECT_EQ(body(slurp("back.vcd")), body(slurp("all.vcd")));
}

} // namespace
} // namespace jexcap::testing
