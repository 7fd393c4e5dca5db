#pragma once
// Launching the two builds of a program on a pty: the hardware build under the port trap, and the
// simboard build recording its port trace. Each run writes into its own directory.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/vterm_harness.h"

namespace jex::porttrap_test {

using namespace std::chrono_literals;
// A trapped access costs some microseconds; the longest self-test is a few seconds of them, on
// a machine busy with other tests.
constexpr std::chrono::milliseconds kTrappedTimeout = 120s;

struct RunDir {
    std::filesystem::path directory;
    std::filesystem::path trace() const { return directory / "port.trace"; }
    std::filesystem::path events() const { return directory / "trap.events"; }
};

// The hardware-build program under porttrap, with `trap_args` before the "--".
e2e::LaunchOptions trapped(const std::string& program, const RunDir& run, const std::vector<std::string>& trap_args = {});
// The simboard-build program, writing its trace at exit.
e2e::LaunchOptions simboard(const std::string& program, const RunDir& run);

std::string read_file(const std::filesystem::path& path);
std::vector<std::string> read_lines(const std::filesystem::path& path);
// The lines of the events file that start with `prefix`, the prefix cut off.
std::vector<std::string> events(const RunDir& run, const std::string& prefix);
// After F4 in the analyzer: true once the nth acquisition of the session is over (a key typed
// earlier would be taken by its Esc check). Needs LaunchOptions::capture_raw.
bool wait_for_acquisition(e2e::TerminalSession& term, std::size_t nth);

// Whether the trap can show a program a ports list here (a mount namespace with /etc
// overlaid: root, and a kernel that has both).
bool ports_list_can_be_shown();

// Each program's main menu, whole on the screen.
bool analyzer_menu_shown(const e2e::TerminalSession& term);
bool diagnostics_menu_shown(const e2e::TerminalSession& term);

// Empty when equal, else the first line that differs and the line counts.
std::string first_difference(const std::string& expected, const std::string& actual);

} // namespace jex::porttrap_test
