// Which self-test reports which single board fault: each fault of the model on a fresh simulated
// board, F1..F5 from the menu, at 16 and at 8 channels. Each fault must be reported by the test
// meant for it; a fault no test can see must stay unseen, so the README's list stays true.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/diagnostics/fault_model.h"
#include "tests/diagnostics/self_test_runs.h"
#include "tests/support/fixtures.h"

namespace jex::testing {
namespace {

// The faults of one kind and level at one channel count: one test case each, so that the
// cases run in parallel without paying a process start per fault.
struct FaultGroup {
    int channels;
    std::string name;
    std::vector<const FaultRow*> rows;
};

const std::vector<FaultGroup>& groups() {
    static const std::vector<FaultGroup> all = [] {
        std::vector<FaultGroup> g;
        for (int channels : {16, 8})
            for (const FaultRow* row : fault_rows_for(channels)) {
                const std::string name = identifier(fault_group_name(row->fault)) + "_" + std::to_string(channels) + "ch";
                auto same = std::find_if(g.begin(), g.end(), [&](const FaultGroup& f) { return f.name == name; });
                if (same == g.end()) same = g.insert(g.end(), {channels, name, {}});
                same->rows.push_back(row);
            }
        return g;
    }();
    return all;
}

std::string detections(const BoardRun& run) {
    std::string s;
    for (std::size_t i = 0; i < 5; ++i) s += run.detected[i] ? "RACMT"[i] : '-';
    return s;
}

class FaultTable : public ConsoleTest, public ::testing::WithParamInterface<int> {
protected:
    void expect_found_as_listed(const FaultRow& row, int channels) {
        const BoardRun run = run_on_fresh_board(row.fault, console);
        ASSERT_TRUE(run.accepted) << row.name << ": the board refused the fault";
        const std::string got = detections(run);
        const int meant_for = meant_test(row, channels);
        if (meant_for < 0) {
            EXPECT_EQ(got, "-----") << row.name << " is listed as unseen (" << unseen_reason(row, channels) << ")";
            return;
        }
        const auto meant = static_cast<std::size_t>(meant_for);
        EXPECT_TRUE(run.detected[meant]) << row.name << ": the " << kSelfTestNames[meant] << " test misses it (reports: "
                                         << got << ")\n  its screen: " << ::testing::PrintToString(run.lines[meant]);
    }
};

TEST_P(FaultTable, EachReportedByTheTestMeantForIt) {
    const FaultGroup& group = groups()[static_cast<std::size_t>(GetParam())];
    board_config.channel_count = static_cast<std::int16_t>(group.channels);
    for (const FaultRow* row : group.rows) expect_found_as_listed(*row, group.channels);
}

INSTANTIATE_TEST_SUITE_P(SingleFaults, FaultTable, ::testing::Range(0, static_cast<int>(groups().size())),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return groups()[static_cast<std::size_t>(param.param)].name;
                         });

// The detection rate follows from the rows above, each of which is checked: every fault not
// listed as unseen is found. At 16 channels 98 % of all faults; at 8 channels, where a stuck C1
// no longer matters, 98 % of those that harm the board.
TEST(FaultModel, AtLeast98PercentFound) {
    for (int channels : {16, 8}) {
        std::size_t unseen = 0, harmful = 0, harmful_unseen = 0;
        const auto rows = fault_rows_for(channels);
        for (const FaultRow* row : rows) {
            const bool missed = meant_test(*row, channels) < 0;
            unseen += missed;
            harmful += !harmless(*row, channels);
            harmful_unseen += missed && !harmless(*row, channels);
        }
        if (channels == 16) {
            EXPECT_GE(percent(rows.size() - unseen, rows.size()), 98.0);
        }
        EXPECT_GE(percent(harmful - harmful_unseen, harmful), 98.0) << channels << " channels";
    }
}

TEST(FaultModel, EveryRowIsAValidFaultWithAUniqueName) {
    std::set<std::string> names;
    for (const FaultRow& row : fault_model()) {
        EXPECT_TRUE(simboard::fault_is_valid(row.fault)) << row.name;
        EXPECT_EQ((row.meant_for < 0), (row.unseen_why != nullptr)) << row.name;
        EXPECT_TRUE(row.unseen_8_why == nullptr || row.meant_for >= 0) << row.name;
        EXPECT_TRUE(names.insert(identifier(row.name)).second) << "two rows named " << row.name;
    }
}

// A fault the board does not have (bad kind, index, level or pair) is refused and nothing runs.
class RefusedFault : public ConsoleTest {};

TEST_F(RefusedFault, OutOfRangeFaultsAreNotApplied) {
    using simboard::Fault;
    using simboard::FaultKind;
    for (const Fault& f : {Fault{FaultKind::kind_count}, Fault{static_cast<FaultKind>(200)},
                           Fault{FaultKind::port_a_pin_stuck, 8, 0}, Fault{FaultKind::port_b_pin_stuck, -1, 1},
                           Fault{FaultKind::port_c_pin_stuck, 3, 2}, Fault{FaultKind::status_bit_stuck, 12, 0},
                           Fault{FaultKind::count_bit_stuck, 13, 1}, Fault{FaultKind::divider_stage_dead, 5},
                           Fault{FaultKind::memory_data_bits_shorted, 3, 0, 3}, Fault{FaultKind::memory_address_lines_bridged, 12, 0, 13},
                           Fault{FaultKind::memory_cell_stuck, 8192, 0, 0}, Fault{FaultKind::memory_cell_stuck, 5, 0, 16},
                           Fault{FaultKind::oscillator_dead, 1}, Fault{FaultKind::ram_chip_dead, 2}}) {
        const BoardRun run = run_on_fresh_board(f, console);
        EXPECT_FALSE(run.accepted) << "kind " << static_cast<int>(f.kind) << " index " << f.index;
    }
    EXPECT_TRUE(run_on_fresh_board({}, console).accepted);
}

} // namespace
} // namespace jex::testing
