// The extended tests (F8) of the hardware build under the port trap, against the simboard build:
// the same port accesses byte for byte, and the same screen but for the oscillator, which the
// hardware build times with the machine's own clock while the trap answers at its own pace.
#include <gtest/gtest.h>

#include "tests/porttrap/trap_session.h"
#include "tests/support/fixtures.h"

namespace jex::porttrap_test {
namespace {

using e2e::LaunchOptions;
using e2e::TerminalSession;

// 1.5 million port accesses, each a trap and a step.
constexpr std::chrono::milliseconds kExtendedTimeout = 300s;

struct Outcome {
    std::string screen;
    std::optional<int> status;
    std::string trace;
};

// Menu, F8, "n" (no loopback plug), the summary, a key, F10.
Outcome run_extended(const LaunchOptions& options, const RunDir& run) {
    Outcome outcome;
    TerminalSession term(options);
    EXPECT_TRUE(term.wait_until([&] { return diagnostics_menu_shown(term); }, kTrappedTimeout)) << term.text();
    term.function_key(8);
    EXPECT_TRUE(term.wait_for_text("loopback plug fitted (y/n)?", kTrappedTimeout)) << term.text();
    term.type("n");
    EXPECT_TRUE(term.wait_for_text("- press any key", kExtendedTimeout)) << term.text();
    term.pump_for(50ms);
    outcome.screen = term.text();
    term.type("x");
    EXPECT_TRUE(term.wait_until([&] { return diagnostics_menu_shown(term); }, kTrappedTimeout)) << term.text();
    term.function_key(10);
    outcome.status = term.wait_exit(kTrappedTimeout);
    outcome.trace = read_file(run.trace());
    return outcome;
}

// The screen without the oscillator's own line and its summary line.
std::string without_oscillator(const std::string& screen) {
    std::istringstream in(screen);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.find("oscillator") == std::string::npos) kept += line + "\n";
    return kept;
}

TEST(PortTrapExtendedTests, TouchTheSamePortsAsTheSimboardBuild) {
    jex::testing::ScratchDir scratch;
    for (const char* build : {"hardware", "simboard"}) {
        std::filesystem::create_directory(scratch.path() / build);
        scratch.write_file(std::string(build) + "/JEXLOGIC.CFG", "390\n1\n40.0\n16\n");
    }
    const RunDir hardware{scratch.path() / "hardware"}, simulated{scratch.path() / "simboard"};
    const Outcome expected = run_extended(simboard(JEX_DIAGNOSTICS_SIM_PATH, simulated), simulated);
    const Outcome actual = run_extended(trapped(JEX_DIAGNOSTICS_HW_PATH, hardware), hardware);
    EXPECT_EQ(expected.status, 0);
    EXPECT_EQ(actual.status, 0) << read_file(hardware.events());
    EXPECT_NE(expected.screen.find("extended tests complete - press any key"), std::string::npos) << expected.screen;
    EXPECT_EQ(without_oscillator(actual.screen), without_oscillator(expected.screen));
    ASSERT_FALSE(expected.trace.empty());
    EXPECT_EQ(first_difference(expected.trace, actual.trace), "");
    EXPECT_TRUE(events(hardware, "failure ").empty());
}

} // namespace
} // namespace jex::porttrap_test
