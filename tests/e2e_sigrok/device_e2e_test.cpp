// The built programs with the device options, as a user runs them: --scan and --help on pipes,
// the analyzer on the demo driver and on a driver that finds nothing under a real pty, the
// diagnostics refusing a device, and an install without the device module.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/vterm_harness.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using jex::e2e::LaunchOptions;
using jex::e2e::TerminalSession;

const std::string kIndent(24, ' ');

std::string slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using Outcome = jex::e2e::PlainRun;
// Without a terminal: nothing on the input, the output and errors kept.
Outcome run(const std::string& command) { return jex::e2e::run_words(command); }

// The process's mapped files, to see which libraries it loaded.
std::string maps_of(int pid) { return slurp("/proc/" + std::to_string(pid) + "/maps"); }

class DeviceE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!JEXLOGIC_HAVE_SIGROK) GTEST_SKIP() << "built without the device library";
        scratch.write_file("JEXLOGIC.CFG", "390\n1\n40.0\n16\n");
    }
    LaunchOptions analyzer(std::vector<std::string> args) const {
        LaunchOptions o;
        o.program = JEX_ANALYZER_PATH;
        o.args = std::move(args);
        o.directory = scratch.path().string();
        return o;
    }
    jex::testing::ScratchDir scratch;
};

TEST_F(DeviceE2eTest, ScanListsTheDemoAndHelpShowsTheOptions) {
    Outcome scan = run(std::string(JEX_ANALYZER_PATH) + " --scan");
    EXPECT_EQ(scan.status, 0) << scan.err;
    EXPECT_NE(scan.out.find("demo - Demo device, 8 logic channels, 1 Hz - 1 GHz\n"), std::string::npos) << scan.out;
    Outcome one = run(std::string(JEX_ANALYZER_PATH) + " --scan --driver demo:logic_channels=16");
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, "demo - Demo device, 16 logic channels, 1 Hz - 1 GHz\n");
    Outcome none = run(std::string(JEX_ANALYZER_PATH) + " --scan --driver fx2lafw");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "analyzer: NO DEVICE FOUND FOR DRIVER fx2lafw\n");
    Outcome help = run(std::string(JEX_ANALYZER_PATH) + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--driver DRIVER[:key=value...]"), std::string::npos) << help.out;
    Outcome bare = run(std::string(JEX_ANALYZER_PATH) + " --driver");
    EXPECT_EQ(bare.status, 2);
    EXPECT_NE(bare.err.find("--driver needs a driver"), std::string::npos) << bare.err;
}

TEST_F(DeviceE2eTest, TheDiagnosticsRefuseADeviceTheirSelfTestsNeedTheBoard) {
    for (const char* args : {" --driver demo", " --scan", " --driver=fx2lafw"}) {
        Outcome refused = run(std::string(JEX_DIAGNOSTICS_PATH) + args);
        EXPECT_EQ(refused.status, 2) << args;
        EXPECT_EQ(refused.err, "diagnostics: the self-tests need the board; devices (--driver, --scan) are for the analyzer\n");
    }
}

TEST_F(DeviceE2eTest, AnAcquisitionFromTheDemoShowsItsPatternInTheListing) {
    LaunchOptions options = analyzer({"--driver", "demo:pattern=incremental"});
    options.capture_raw = true;
    TerminalSession term(options);
    ASSERT_TRUE(term.wait_for_row(3, kIndent + "demo: 8 channels, 8192 samples per capture")) << term.text();
    EXPECT_NE(maps_of(term.pid()).find("libsigrok"), std::string::npos) << "the device module and its library are loaded";
    term.function_key(4);
    // Keys pressed while it acquires are dropped: F5 waits for the menu after the acquisition.
    ASSERT_TRUE(term.wait_until([&] {
        return jex::e2e::occurrences(term.raw_output(), "ACQUISITION COMPLETE LOADING DATA") == 1 &&
               term.row(16) == kIndent + "F10 - exit";
    })) << term.text();
    term.function_key(5);
    // The all-don't-care trigger fires on the sixth sample: the listing opens on the first one
    // recorded, clock -5, and the counts go up by one from there.
    ASSERT_TRUE(term.wait_for_regex("\\n +-5 +-0\\.250 +00[0-9a-f]{2} [^\\n]*\\n(.*\\n){4} +\\+0 +\\+0\\.000 +00[0-9a-f]{2} "))
        << term.text();
    int start = -1;
    for (int r = 0; r < 25 && start < 0; ++r)
        if (term.row(r).rfind("   -5 ", 0) == 0) start = std::stoi(term.row(r).substr(21, 4), nullptr, 16);
    char clock0[64];
    std::snprintf(clock0, sizeof clock0, "   +0     +0.000     %04x   ", (start + 5) & 0xFF);
    EXPECT_NE(term.text().find(clock0), std::string::npos) << clock0 << "\n" << term.text();
    term.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
}

TEST_F(DeviceE2eTest, ADriverThatFindsNothingSaysSoAndTheMenuCarriesOn) {
    TerminalSession term(analyzer({"--driver", "fx2lafw"}));
    ASSERT_TRUE(term.wait_for_text("NO DEVICE FOUND FOR DRIVER fx2lafw - PRESS ANY KEY")) << term.text();
    term.type(" ");
    ASSERT_TRUE(term.wait_for_row(3, kIndent + "fx2lafw: 16 channels, 8192 samples per capture")) << term.text();
    term.function_key(4);
    ASSERT_TRUE(term.wait_for_text("NO DEVICE FOUND FOR DRIVER fx2lafw - PRESS ANY KEY")) << term.text();
    term.type(" ");
    ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(DeviceE2eTest, WithoutArgumentsTheAnalyzerLoadsNoDeviceLibrary) {
    TerminalSession term(analyzer({}));
    ASSERT_TRUE(term.wait_for_row(3, kIndent + "16 channels, 8192 samples per capture")) << term.text();
    EXPECT_EQ(maps_of(term.pid()).find("libsigrok"), std::string::npos);
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

// bin/analyzer beside a lib/jexlogic without the device module: as a build without the library.
TEST_F(DeviceE2eTest, AnInstallWithoutTheModuleSaysDeviceSupportIsNotBuiltIn) {
    const fs::path root = scratch.path() / "install";
    fs::create_directories(root / "bin");
    fs::create_directories(root / JEX_MODULE_LIBDIR / "jexlogic");
    fs::copy_file(JEX_ANALYZER_PATH, root / "bin" / "analyzer");
    const std::string program = (root / "bin" / "analyzer").string();
    Outcome scan = run(program + " --scan");
    EXPECT_EQ(scan.status, 1);
    EXPECT_EQ(scan.err, "analyzer: DEVICE SUPPORT NOT BUILT IN\n");
    LaunchOptions o = analyzer({"--driver", "demo"});
    o.program = program;
    TerminalSession term(o);
    ASSERT_TRUE(term.wait_for_text("DEVICE SUPPORT NOT BUILT IN - PRESS ANY KEY")) << term.text();
    term.type(" ");
    ASSERT_TRUE(term.wait_for_row(16, kIndent + "F10 - exit")) << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(), 0);
}

} // namespace
