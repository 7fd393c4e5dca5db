// The analyzer on the hardware build under the port trap: two acquisitions at two clocks, each
// saved, give the very files the simboard build saves, through the same port accesses.
#include <gtest/gtest.h>

#include "tests/porttrap/trap_session.h"
#include "tests/support/fixtures.h"

namespace jex::porttrap_test {
namespace {

using e2e::LaunchOptions;
using e2e::TerminalSession;

// F3 and the clock's key, F4, and once the acquisition is over F7 F1 and the file name.
void acquire_and_save(TerminalSession& term, int clock_key, const std::string& clock_row, const std::string& file, std::size_t nth) {
    term.function_key(3);
    ASSERT_TRUE(term.wait_for_text("CLOCK SELECTION", kTrappedTimeout)) << term.text();
    term.function_key(clock_key);
    // Waiting for the menu alone would not show that the clock was taken; row 8 must end with the
    // new setting before F4 is sent.
    ASSERT_TRUE(term.wait_until([&] { return analyzer_menu_shown(term) && term.row(8).ends_with(clock_row); }, kTrappedTimeout))
        << term.text();
    term.function_key(4);
    // nth is 1 for the first acquisition of the session and 2 for the second.
    ASSERT_TRUE(wait_for_acquisition(term, nth)) << term.text();
    ASSERT_TRUE(term.wait_until([&] { return analyzer_menu_shown(term); }, kTrappedTimeout)) << term.text();
    term.function_key(7);
    ASSERT_TRUE(term.wait_for_text("SAVE DATA FILE", kTrappedTimeout)) << term.text();
    term.function_key(1);
    ASSERT_TRUE(term.wait_for_text("enter file name", kTrappedTimeout)) << term.text();
    term.type(file + "\r");
    ASSERT_TRUE(term.wait_until([&] { return analyzer_menu_shown(term); }, kTrappedTimeout)) << term.text();
}

// Runs both acquisitions in one session and gives its exit status, or nullopt when a step failed,
// which the caller's comparison with 0 rejects too. The options come by value, so capture_raw is
// set on a copy.
std::optional<int> two_captures(LaunchOptions options) {
    options.capture_raw = true;
    TerminalSession term(options);
    EXPECT_TRUE(term.wait_until([&] { return analyzer_menu_shown(term); }, kTrappedTimeout)) << term.text();
    acquire_and_save(term, 1, "clock  20.00 Mhz  0.050 uSec", "fast.cap", 1);
    // A failed ASSERT only leaves acquire_and_save, so this check is what keeps the later keys
    // from being sent to a screen that never came.
    if (::testing::Test::HasFatalFailure()) return std::nullopt;
    acquire_and_save(term, 5, "clock   1.25 Mhz  0.800 uSec", "slow.cap", 2);
    if (::testing::Test::HasFatalFailure()) return std::nullopt;
    term.function_key(10);
    return term.wait_exit(kTrappedTimeout);
}

TEST(PortTrapAnalyzer, TwoClocksAcquiredAndSavedAsTheSimboardBuildDoes) {
    jex::testing::ScratchDir scratch;
    RunDir hardware{scratch.path() / "hardware"}, simulated{scratch.path() / "simboard"};
    for (const char* build : {"hardware", "simboard"}) {
        std::filesystem::create_directory(scratch.path() / build);
        // Both builds start from the same configuration, each in its own directory, so their
        // equally named captures and traces stay apart.
        scratch.write_file(std::string(build) + "/JEXLOGIC.CFG", "390\n1\n40.0\n16\n");
    }
    ASSERT_EQ(two_captures(simboard(JEX_ANALYZER_SIM_PATH, simulated)), 0);
    ASSERT_EQ(two_captures(trapped(JEX_ANALYZER_HW_PATH, hardware)), 0) << read_file(hardware.events());

    for (const char* file : {"fast.cap", "slow.cap"}) {
        std::string expected = read_file(simulated.directory / file);
        EXPECT_EQ(expected.size(), 16896u) << file;
        // Compared as a bool, so that a mismatch does not print thousands of binary bytes.
        EXPECT_TRUE(read_file(hardware.directory / file) == expected) << file << " differs";
    }
    // Guards the comparison above: if the clock key had no effect on the capture, both builds
    // could still agree on two identical files.
    EXPECT_NE(read_file(simulated.directory / "fast.cap"), read_file(simulated.directory / "slow.cap"));
    // An empty string means that the two traces match.
    EXPECT_EQ(first_difference(read_file(simulated.trace()), read_file(hardware.trace())), "");
}

} // namespace
} // namespace jex::porttrap_test
