// fault_table: every fault of the simulated board's model, which self-tests report it and what
// they show first, with the totals, at 16 and at 8 channels. `./dev.sh faults` runs it.
#include <cstdio>
#include <string>
#include <vector>

#include "board/board_config.h"
#include "console/console_backend.h"
#include "tests/diagnostics/fault_model.h"
#include "tests/diagnostics/self_test_runs.h"

namespace {

using namespace jex;
using namespace jex::testing;

std::string reporting_tests(const BoardRun& run) {
    std::string names;
    for (std::size_t i = 0; i < 5; ++i)
        if (run.detected[i]) names += (names.empty() ? "" : ",") + std::string(kSelfTestNames[i]);
    return names.empty() ? "-" : names;
}

std::string first_line_shown(const BoardRun& run) {
    for (SelfTest t : kSelfTests) {
        const auto i = static_cast<std::size_t>(t);
        if (run.detected[i]) return std::string(kSelfTestNames[i]) + ": " + first_finding(t, run.lines[i]);
    }
    return "";
}

// Prints one channel count's table; returns the faults no test reported.
int print_table(int channels, screen::ScriptBackend& console) {
    board_config.channel_count = static_cast<std::int16_t>(channels);
    const auto rows = fault_rows_for(channels);
    std::printf("== %d channels\n%-40s %-22s %s\n", channels, "fault", "reported by", "first line shown");
    std::vector<const FaultRow*> unseen;
    std::size_t harmless_rows = 0, harmless_unseen = 0;
    for (const FaultRow* row : rows) {
        const BoardRun run = run_on_fresh_board(row->fault, console);
        const std::string by = run.accepted ? reporting_tests(run) : "(fault refused by the board)";
        std::printf("%-38s %-36s %s\n", row->name.c_str(), by.c_str(), first_line_shown(run).c_str());
        harmless_rows += harmless(*row, channels);
        if (by != "-") continue;
        unseen.push_back(row);
        harmless_unseen += harmless(*row, channels);
    }
    const auto found = rows.size() - unseen.size();
    const auto harmful = rows.size() - harmless_rows;
    std::printf("%d channels: %zu of %zu single faults found (%.1f %%); of the %zu that harm the board, %zu (%.1f %%)\n",
                channels, found, rows.size(), percent(found, rows.size()), harmful, harmful - (unseen.size() - harmless_unseen),
                percent(harmful - (unseen.size() - harmless_unseen), harmful));
    for (const FaultRow* row : unseen) {
        const char* why = unseen_reason(*row, channels);
        std::printf("  not found: %s: %s\n", row->name.c_str(), why ? why : "(the table expects a test to find it)");
    }
    std::printf("\n");
    return static_cast<int>(unseen.size());
}

} // namespace

int main() {
    const char* defaults[4] = {nullptr, nullptr, nullptr, nullptr};
    apply_config_lines(defaults);
    screen::ScriptBackend console;
    screen::install_console(&console);
    print_table(16, console);
    print_table(8, console);
    screen::install_console(nullptr);
    return 0;
}
