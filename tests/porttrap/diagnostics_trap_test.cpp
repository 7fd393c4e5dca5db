// The diagnostics' self-tests, F1-F5, on the hardware build under the port trap against the
// simboard build: the same screen, and the same port accesses byte for byte. One ctest entry per
// self-test, so they run side by side.
#include <gtest/gtest.h>

#include "tests/porttrap/trap_session.h"
#include "tests/support/fixtures.h"

namespace jex::porttrap_test {
namespace {

using e2e::LaunchOptions;
using e2e::TerminalSession;

struct Outcome {
    std::string screen;
    std::optional<int> status;
    std::string trace;
};

// Menu, the self-test, its screen once it waits for the key, a key, F10.
Outcome run_self_test(const LaunchOptions& options, const RunDir& run, int test_key) {
    Outcome outcome;
    TerminalSession term(options);
    EXPECT_TRUE(term.wait_until([&] { return diagnostics_menu_shown(term); }, kTrappedTimeout)) << term.text();
    term.function_key(test_key);
    EXPECT_TRUE(term.wait_for_text("press any key", kTrappedTimeout)) << term.text();
    term.pump_for(50ms);
    outcome.screen = term.text();
    term.type("x");
    EXPECT_TRUE(term.wait_until([&] { return diagnostics_menu_shown(term) && term.row(14).empty(); }, kTrappedTimeout)) << term.text();
    term.function_key(10);
    outcome.status = term.wait_exit(kTrappedTimeout);
    outcome.trace = read_file(run.trace());
    return outcome;
}

class PortTrapDiagnostics : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        for (const char* build : {"hardware", "simboard"}) {
            std::filesystem::create_directory(scratch.path() / build);
            scratch.write_file(std::string(build) + "/JEXLOGIC.CFG", "390\n1\n40.0\n16\n");
        }
    }
    jex::testing::ScratchDir scratch;
    RunDir hardware{scratch.path() / "hardware"};
    RunDir simulated{scratch.path() / "simboard"};
};

TEST_P(PortTrapDiagnostics, SelfTestPrintsAndTouchesTheSameAsTheSimboardBuild) {
    Outcome expected = run_self_test(simboard(JEX_DIAGNOSTICS_SIM_PATH, simulated), simulated, GetParam());
    Outcome actual = run_self_test(trapped(JEX_DIAGNOSTICS_HW_PATH, hardware), hardware, GetParam());
    EXPECT_EQ(expected.status, 0);
    EXPECT_EQ(actual.status, 0) << read_file(hardware.events());
    EXPECT_EQ(actual.screen, expected.screen);
    ASSERT_FALSE(expected.trace.empty());
    EXPECT_EQ(first_difference(expected.trace, actual.trace), "");
    EXPECT_TRUE(events(hardware, "failure ").empty());
}

INSTANTIATE_TEST_SUITE_P(SelfTests, PortTrapDiagnostics, ::testing::Values(1, 2, 3, 4, 5),
                         [](const auto& test) { return "F" + std::to_string(test.param); });

} // namespace
} // namespace jex::porttrap_test
