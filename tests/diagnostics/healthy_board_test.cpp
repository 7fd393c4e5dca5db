// The self-tests on a healthy simulated board: no error line anywhere, every extended part PASS.
#include <algorithm>
#include <memory>
#include <string>

#include "console/key_codes.h"
#include "diagnostics/main_menu.h"

#include "tests/diagnostics/diag_support.h"
#include "tests/diagnostics/self_test_runs.h"
#include "tests/support/fixtures.h"

namespace jex::testing {
namespace {

// Runs the self-tests on a simulated board with no fault injected and expects the shared judges to
// find nothing wrong. One test lets run_on_fresh_board build the board and collect the screens,
// the other starts the program through run_diagnostics and collects them itself. Both store a
// screen at each key read and pick results by position, so the order of queued keys matters. The
// last test feeds fixed counts to counts_halve, since a judge that accepted anything would make
// the board runs meaningless.
class HealthyBoard : public ConsoleTest {};

// At both channel counts and both port spacings, F1..F5 and F8 (loopback plug fitted) from the
// menu on a fresh board.
TEST_F(HealthyBoard, EveryTestCleanWith16And8ChannelsAndBothPortSpacings) {
    for (const char* spacing : {"1", "2"})
        for (const char* channels : {"16", "8"}) {
            const char* config[4] = {"300", spacing, "40", channels};
            // Has to precede the run, because run_on_fresh_board builds its board from the global
            // board_config and board_ports.
            apply_config_lines(config);
            BoardRun run = run_on_fresh_board({}, console);
            const std::string where = std::string(channels) + " channels, spacing " + spacing;
            EXPECT_EQ(run.lines[0], std::vector<std::string>{"RESET TEST 8000 this should read 8000 - press any key"}) << where;
            EXPECT_EQ(run.lines[1], std::vector<std::string>{"ADDRESS TEST COMPLETE - press any key"}) << where;
            // The list is empty unless the test left exactly six lines, and counts_halve rejects
            // an empty list, so a lost or extra line fails here too.
            auto counts = clock_counts(run.lines[2]);
            EXPECT_TRUE(counts_halve(counts)) << where << ": " << ::testing::PrintToString(run.lines[2]);
            EXPECT_EQ(run.lines[2].back(), "each of the above values should be half the previous - press any key");
            EXPECT_EQ(run.lines[3], (std::vector<std::string>{"pass 1 complete", "memory test complete - press any key"}))
                << where;
            EXPECT_EQ(run.lines[4], std::vector<std::string>{"trigger test complete - press any key"}) << where;
            EXPECT_TRUE(extended_all_pass(run.lines[5])) << where << ": " << ::testing::PrintToString(run.lines[5]);
            for (bool d : run.detected) EXPECT_FALSE(d) << where;
            std::printf("%s: clocks test counts", where.c_str());
            for (long c : counts) std::printf(" %ld", c);
            std::printf("\n");
        }
}

// The program as a technician runs it: configuration file, simulated board attached at start-up
// (no loopback plug), F1..F5 and F8 from the menu, each result read at its wait key.
TEST_F(HealthyBoard, MenuRunOfEveryTest) {
    ScratchDir dir;
    dir.write_file(kConfigFileName, "300\n2\n40\n8\n");
    static std::unique_ptr<simboard::SimBoard> board;
    // Called from within run_diagnostics once the configuration is read, so the board is built
    // with the values written above. The board is static because the lambda captures nothing.
    auto attach = [] {
        board = std::make_unique<simboard::SimBoard>(board_config, board_ports);
        ports::install_bus(board.get());
    };
    std::vector<std::string> screens;
    console.on_read = [&screens](const screen::ScriptBackend& c) { screens.push_back(c.text()); };
    for (int n = 1; n <= 5; ++n) console.push_keys({key::function(n), key::from_char(' ')});
    console.push_keys({key::F8, key::from_char('n'), key::from_char(' '), key::F10});
    console.key_waiting_delay = kKeysTypedAhead;
    diagnostics::run_diagnostics(attach);

    // F1..F5 read two keys each (menu, wait), F8 three (menu, plug answer, wait) and F10 one: 10 +
    // 3 + 1 = 14.
    ASSERT_EQ(screens.size(), 14u);
    constexpr std::size_t kMenuLines = 11;
    for (std::size_t i = 0; i < kFiveTests; ++i) {
        const SelfTest t = kSelfTests[i];
        // Even positions hold the menu and odd ones the results: clocks is test 2, so its screen
        // is 5.
        auto lines = screen_lines(screens[2 * static_cast<std::size_t>(t) + 1]);
        ASSERT_GT(lines.size(), kMenuLines);
        lines.erase(lines.begin(), lines.begin() + kMenuLines);
        EXPECT_FALSE(reports_fault(t, lines)) << kSelfTestNames[static_cast<std::size_t>(t)] << ": "
                                              << ::testing::PrintToString(lines);
    }
    const auto extended = screen_lines(screens[12]);
    for (const char* part : {"memory", "counting", "wrap bit", "oscillator"})
        EXPECT_EQ(std::count(extended.begin(), extended.end(), summary_line(part, "PASS")), 1) << part;
    for (const char* part : {"input channels", "external clock"})
        EXPECT_EQ(std::count(extended.begin(), extended.end(), summary_line(part, "NOT TESTED")), 1) << part;
    // The fixture's bus goes back in before the board is destroyed, otherwise the installed
    // pointer would dangle.
    ports::install_bus(&bus);
    board.reset();
}

// The self-tests' own judges must reject what a technician would.
TEST(ClockJudgement, HalvingCounts) {
    // Half of 57 is 28.5, so 30 is off by 1.5, within the allowed 57 / 8 = 7.125. For small counts
    // the limit is 2: 6 after 15 is also off by 1.5.
    EXPECT_TRUE(counts_halve({57, 30, 15, 6, 3}));
    EXPECT_TRUE(counts_halve({1000, 500, 250, 125, 62}));
    EXPECT_FALSE(counts_halve({57, 30, 30, 15, 6})) << "one stage not dividing";
    EXPECT_FALSE(counts_halve({57, 57, 57, 57, 57}));
    EXPECT_FALSE(counts_halve({57, 30, 15, 6, 0}));
    EXPECT_FALSE(counts_halve({}));
}

} // namespace
} // namespace jex::testing
