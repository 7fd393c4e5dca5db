// The decode, plot and zip modules are opened on first use; where one is missing or does not open,
// the programs say so in one line and carry on, as a build without the library does.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/vterm_harness.h"
#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;

// What the module folder of a copy holds: nothing, text files under the module names, or the
// modules of this build.
enum class Modules { missing, broken, built };

// bin/<program> copies beside a lib/jexlogic that holds nothing, or files that are no modules.
class InstalledCopy {
public:
    // The programs are copied, not started from the build folder, so that a lookup from the
    // program's own folder ends in this tree. The root must be fresh, because copy_file fails on a
    // file that already exists.
    InstalledCopy(const fs::path& root, Modules modules) : root_(root) {
        fs::create_directories(root / "bin");
        const fs::path lib = root / JEX_MODULE_LIBDIR / "jexlogic";
        fs::create_directories(lib);
        for (const char* program : {JEX_ANALYZER_PATH, JEXCAP_PATH})
            fs::copy_file(program, root / "bin" / fs::path(program).filename());
        for (const char* name : {"libjexlogic_decode.so", "libjexlogic_plot.so", "libjexlogic_zip.so"}) {
            if (modules == Modules::broken) std::ofstream(lib / name) << "not a shared object\n";
            // A build may lack a module, so one that does not exist is left out instead of making
            // the copy throw.
            if (modules == Modules::built && fs::exists(fs::path(JEXLOGIC_MODULE_BUILD_DIR) / name))
                fs::copy_file(fs::path(JEXLOGIC_MODULE_BUILD_DIR) / name, lib / name);
        }
    }
    std::string program(const char* name) const { return (root_ / "bin" / name).string(); }

private:
    fs::path root_;
};

using Outcome = jex::e2e::PlainRun;
Outcome run(const std::string& command) { return jex::e2e::run_words(command); }

// A copy beside the modules finds them from its own folder, as an installed program does.
TEST(InstalledModules, FoundFromTheProgramsOwnFolder) {
    jex::testing::ScratchDir scratch;
    InstalledCopy copy(scratch.path() / "prefix", Modules::built);
    const std::string jexcap = copy.program("jexcap");
    // D4 is high from 0 to 5 us and low until 9 us, which at a period of 1 us gives the capture
    // both levels.
    std::ofstream("in.vcd") << "$timescale 1 us $end\n$var wire 1 ! D4 $end\n$enddefinitions $end\n#0 1!\n#5 0!\n#9\n";
    ASSERT_EQ(run(jexcap + " import in.vcd -o run.cap --period 1").status, 0);
    const Outcome plot = run(jexcap + " plot run.cap -o run.svg");
    EXPECT_EQ(plot.status, 0) << plot.err;
    EXPECT_TRUE(fs::exists("run.svg"));
    const Outcome session = run(jexcap + " export run.cap -o run.sr");
    EXPECT_EQ(session.status, 0) << session.err;
    // Reading the session file back shows that the zip module serves import as well as export.
    EXPECT_EQ(run(jexcap + " import run.sr -o back.cap").status, 0);
    // The skip stands after the plot and session checks, so these still run in a build without the
    // decoder.
    if (!fs::exists(fs::path(JEXLOGIC_MODULE_BUILD_DIR) / "libjexlogic_decode.so")) GTEST_SKIP() << "built without libsigrokdecode";
    const Outcome decode = run(jexcap + " decode run.cap -P uart:rx=D4:baudrate=115200");
    EXPECT_EQ(decode.status, 0) << decode.err;
}

class ModuleLoading : public ::testing::TestWithParam<Modules> {
protected:
    // scratch must stay declared before copy: members are initialised in that order, and copy
    // builds its tree inside scratch's path.
    jex::testing::ScratchDir scratch;
    InstalledCopy copy{scratch.path() / "prefix", GetParam()};
};

TEST_P(ModuleLoading, JexcapSaysInOneLineAndExitsWithOne) {
    const std::string jexcap = copy.program("jexcap");
    std::ofstream("in.vcd") << "$timescale 1 us $end\n$var wire 1 ! D4 $end\n$enddefinitions $end\n#0 1!\n#5 0!\n#9\n";
    // Import and info must work first, so that the failures below come from the modules and not
    // from a bad capture or a program that does not start.
    ASSERT_EQ(run(jexcap + " import in.vcd -o run.cap --period 1").status, 0) << "no module is needed to import";
    EXPECT_EQ(run(jexcap + " info run.cap").status, 0);

    const Outcome decode = run(jexcap + " decode run.cap -P uart:rx=D4:baudrate=115200");
    EXPECT_EQ(decode.status, 1);
    // The decode message is the same for both parameters and is compared whole. The plot and
    // session messages go on after the module's file name with text that is not fixed here, so
    // only their beginning is matched and the newline count proves that they are one line.
    EXPECT_EQ(decode.err, "jexcap: run.cap: protocol decoding not built in\n");
    EXPECT_EQ(decode.out, "");

    const Outcome plot = run(jexcap + " plot run.cap -o run.svg");
    EXPECT_EQ(plot.status, 1);
    EXPECT_NE(plot.err.find("plots not built in: libjexlogic_plot.so "), std::string::npos) << plot.err;
    EXPECT_EQ(std::count(plot.err.begin(), plot.err.end(), '\n'), 1) << plot.err;
    // A failed command must not leave an output file behind, not even an empty one.
    EXPECT_FALSE(fs::exists("run.svg"));

    const Outcome session = run(jexcap + " export run.cap -o run.sr");
    EXPECT_EQ(session.status, 1);
    EXPECT_NE(session.err.find("session files are not available: libjexlogic_zip.so "), std::string::npos)
        << session.err;
    EXPECT_EQ(std::count(session.err.begin(), session.err.end(), '\n'), 1) << session.err;
    EXPECT_FALSE(fs::exists("run.sr"));
}

TEST_P(ModuleLoading, AnalyzerDSaysDecodingIsNotBuiltInAndGoesOn) {
    jex::e2e::LaunchOptions options;
    // The copied analyzer is started, so it meets the same missing or broken modules as jexcap
    // does.
    options.program = copy.program("analyzer");
    options.directory = scratch.path().string();
    jex::e2e::TerminalSession term(options);
    ASSERT_TRUE(term.wait_for_text("PRESS ANY KEY")) << term.text();
    term.type(" ");
    ASSERT_TRUE(term.wait_for_text("F10 - exit")) << term.text();
    term.function_key(5);
    ASSERT_TRUE(term.wait_for_text("CLOCK      TIME      DATA")) << term.text();
    term.type("D");
    ASSERT_TRUE(term.wait_for_text("protocol decoding not built in - press any key")) << term.text();
    term.type(" ");
    // The message must be gone before Esc is sent, or Esc could be taken as the key that dismisses
    // it and the listing would stay open. The search is case-sensitive, so the PRESS ANY KEY of
    // the start screen is a different text.
    ASSERT_TRUE(term.wait_until([&] { return term.text().find("press any key") == std::string::npos; })) << term.text();
    term.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.wait_for_text("F10 - exit")) << term.text();
    term.function_key(10);
    // Exit status 0 shows that the failed module load left the analyzer able to return to the menu
    // and end normally.
    EXPECT_EQ(term.wait_exit(), 0);
}

// Modules::built is left out because these tests expect failure; InstalledModules covers it. The
// lambda gives each case a readable suffix in place of an index.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleLoading, ::testing::Values(Modules::missing, Modules::broken),
                         [](const auto& case_info) { return case_info.param == Modules::missing ? "Missing" : "Broken"; });

} // namespace
