// What the hardware build asks the kernel for: exactly the four configured ports, one by one; the
// I/O privilege level only where a port above 0x3FF cannot be granted singly. A refusal is told
// to the user and no port is touched.
#include <set>

#include <gtest/gtest.h>

#include "tests/porttrap/trap_session.h"
#include "tests/support/fixtures.h"

namespace jex::porttrap_test {
namespace {

using e2e::TerminalSession;

// The diagnostics to the menu, the reset test (it touches every port), F10.
std::optional<int> reset_test(const e2e::LaunchOptions& options, std::string& reset_row) {
    TerminalSession term(options);
    EXPECT_TRUE(term.wait_until([&] { return diagnostics_menu_shown(term); }, kTrappedTimeout)) << term.text();
    term.function_key(1);
    EXPECT_TRUE(term.wait_for_text("press any key", kTrappedTimeout)) << term.text();
    // Read before the key is sent, because the same row is expected to go blank afterwards.
    reset_row = term.row(14);
    term.type("x");
    // F10 waits for both conditions, the menu showing and row 14 blank, so that a result row still
    // on screen is not taken for a finished return to the menu.
    EXPECT_TRUE(term.wait_until([&] { return diagnostics_menu_shown(term) && term.row(14).empty(); }, kTrappedTimeout)) << term.text();
    term.function_key(10);
    return term.wait_exit(kTrappedTimeout);
}

// A trace line such as "W 0390 <- 0e" has its port as four hex digits from index 2, so substr(2,
// 4) gives "0390". The set drops order and repeats: it tells which ports were used, not how often.
std::set<std::string> touched_ports(const RunDir& run) {
    std::set<std::string> ports;
    for (const auto& line : read_lines(run.trace())) ports.insert(line.substr(2, 4));
    return ports;
}

// The expected ports follow base + n * spacing for n = 0 to 3, cut to 16 bits: FFFE with spacing 1
// gives fffe, ffff, 0000 and 0001. Spacing 0 gives 0390 four times, and four requests are still
// expected.
TEST(PortTrapPorts, ExactlyTheFourConfiguredPortsAreAskedForAndTouched) {
    const std::string healthy = "RESET TEST 8000 this should read 8000 - press any key";
    struct Case {
        const char* name;
        // The first two lines of the configuration, base port in hex and spacing; the loop appends
        // the other two, which are the same for each case.
        const char* config;
        std::vector<std::string> trap_args;
        std::vector<std::string> requests;
        bool board_answers; // a sound port map: the board behind it passes the reset test
    } cases[] = {
        {"spacing 1", "390\n1\n", {}, {"ioperm 0390 1 1", "ioperm 0391 1 1", "ioperm 0392 1 1", "ioperm 0393 1 1"}, true},
        {"spacing 2", "300\n2\n", {}, {"ioperm 0300 1 1", "ioperm 0302 1 1", "ioperm 0304 1 1", "ioperm 0306 1 1"}, true},
        {"above 0x3FF, kernel grants single ports", "1000\n1\n", {},
         {"ioperm 1000 1 1", "ioperm 1001 1 1", "ioperm 1002 1 1", "ioperm 1003 1 1"}, true},
        {"above 0x3FF, kernel grants only below 0x400", "3FE\n1\n", {"--ioperm-limit", "400"},
         {"ioperm 03fe 1 1", "ioperm 03ff 1 1", "ioperm 0400 1 1", "ioperm 0401 1 1", "iopl 3"}, true},
        {"at 0", "0\n1\n", {}, {"ioperm 0000 1 1", "ioperm 0001 1 1", "ioperm 0002 1 1", "ioperm 0003 1 1"}, true},
        {"wraps past 0xFFFF", "FFFE\n1\n", {}, {"ioperm fffe 1 1", "ioperm ffff 1 1", "ioperm 0000 1 1", "ioperm 0001 1 1"}, true},
        {"ports collide", "390\n0\n", {}, {"ioperm 0390 1 1", "ioperm 0390 1 1", "ioperm 0390 1 1", "ioperm 0390 1 1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jex::testing::ScratchDir scratch;
        scratch.write_file("JEXLOGIC.CFG", std::string(c.config) + "40.0\n16\n");
        RunDir run{scratch.path()};
        std::string reset_row;
        EXPECT_EQ(reset_test(trapped(JEX_DIAGNOSTICS_HW_PATH, run, c.trap_args), reset_row), 0) << read_file(run.events());
        // events() hands back lines without the prefix asked for, so it is put back before
        // comparing. The iopl lines go after all ioperm lines, so the comparison covers the order
        // within each kind but not between the two.
        std::vector<std::string> requests = events(run, "ioperm ");
        for (auto& r : requests) r = "ioperm " + r;
        for (const auto& r : events(run, "iopl ")) requests.push_back("iopl " + r);
        EXPECT_EQ(requests, c.requests);
        std::set<std::string> expected_ports;
        // Skipping the seven characters of "ioperm " leaves the port: "ioperm 0390 1 1" gives
        // "0390". An iopl line names no port and adds nothing. In the colliding case the four
        // requests shrink to the single port 0390.
        for (const auto& r : c.requests)
            if (r.starts_with("ioperm")) expected_ports.insert(r.substr(7, 4));
        // Equality works both ways: a port touched without a request fails the case, and so does a
        // requested port that the session never touches.
        EXPECT_EQ(touched_ports(run), expected_ports);
        if (c.board_answers) {
            EXPECT_EQ(reset_row, healthy);
        }
    }
}

TEST(PortTrapPorts, RefusedPortsAreToldAndNeverTouched) {
    jex::testing::ScratchDir scratch;
    scratch.write_file("JEXLOGIC.CFG", "390\n1\n40.0\n16\n");
    RunDir run{scratch.path()};
    TerminalSession term(trapped(JEX_DIAGNOSTICS_HW_PATH, run, {"--refuse"}));
    ASSERT_TRUE(term.wait_for_text("CAN NOT ACCESS BOARD PORTS - PRESS ANY KEY", kTrappedTimeout)) << term.text();
    term.type(" ");
    ASSERT_TRUE(term.wait_until([&] { return diagnostics_menu_shown(term); }, kTrappedTimeout)) << term.text();
    // The reset test is run after the refusal because it would touch every port; that is what
    // gives the empty trace below its meaning.
    term.function_key(1);
    ASSERT_TRUE(term.wait_for_text("press any key", kTrappedTimeout)) << term.text();
    term.type("x");
    ASSERT_TRUE(term.wait_until([&] { return diagnostics_menu_shown(term) && term.row(14).empty(); }, kTrappedTimeout)) << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(kTrappedTimeout), 0) << read_file(run.events());
    EXPECT_EQ(events(run, "ioperm ").size(), 1u) << "gives up at the first refusal";
    EXPECT_EQ(read_file(run.trace()), "");
}

} // namespace
} // namespace jex::porttrap_test
