// Which self-test reports which single board fault: each fault of the model on a fresh simulated
// board with the loopback plug, F1..F5 and F8 from the menu, at 16 and at 8 channels. Each fault
// must be reported by the tests meant for it; a fault no test can see must stay unseen, so the
// README's list stays true; and a fault that shows in a capture must be one the tests find.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/diagnostics/capture_check.h"
#include "tests/diagnostics/fault_model.h"
#include "tests/diagnostics/self_test_runs.h"
#include "tests/support/fixtures.h"

namespace jex::testing {
namespace {

// The faults of one kind and level at one channel count, in cases of a few dozen, so that they
// run in parallel without paying a process start per fault.
struct FaultGroup {
    int channels;
    std::string name;
    std::vector<const FaultRow*> rows;
};
constexpr std::size_t kRowsPerCase = 24;

const std::vector<FaultGroup>& groups() {
    static const std::vector<FaultGroup> all = [] {
        std::vector<FaultGroup> g;
        for (int channels : {16, 8}) {
            std::vector<FaultGroup> kinds;
            for (const FaultRow* row : fault_rows_for(channels)) {
                const std::string name = identifier(fault_group_name(row->fault)) + "_" + std::to_string(channels) + "ch";
                auto same = std::find_if(kinds.begin(), kinds.end(), [&](const FaultGroup& f) { return f.name == name; });
                if (same == kinds.end()) same = kinds.insert(kinds.end(), {channels, name, {}});
                same->rows.push_back(row);
            }
            for (const FaultGroup& kind : kinds)
                for (std::size_t first = 0; first < kind.rows.size(); first += kRowsPerCase) {
                    const auto end = std::min(kind.rows.size(), first + kRowsPerCase);
                    const std::string part = first == 0 ? "" : "_from" + std::to_string(first);
                    g.push_back({channels, kind.name + part, {kind.rows.begin() + first, kind.rows.begin() + end}});
                }
        }
        return g;
    }();
    return all;
}

std::string detections(const BoardRun& run) {
    std::string s;
    for (std::size_t i = 0; i < kSelfTests.size(); ++i) s += run.detected[i] ? "RACMTX"[i] : '-';
    return s;
}

class FaultTable : public ConsoleTest, public ::testing::WithParamInterface<int> {
protected:
    void expect_found_as_listed(const FaultRow& row, int channels) {
        const BoardRun run = run_on_fresh_board(row.fault, console);
        ASSERT_TRUE(run.accepted) << row.name << ": the board refused the fault";
        const std::string got = detections(run);
        const int meant_for = meant_test(row, channels);
        const bool extended = meant_extended(row, channels);
        if (meant_for < 0 && !extended) {
            EXPECT_EQ(got, "------") << row.name << " is listed as unseen (" << unseen_reason(row, channels) << ")";
        }
        if (meant_for >= 0) {
            const auto meant = static_cast<std::size_t>(meant_for);
            EXPECT_TRUE(run.detected[meant]) << row.name << ": the " << kSelfTestNames[meant] << " test misses it (reports: "
                                             << got << ")\n  its screen: " << ::testing::PrintToString(run.lines[meant]);
        }
        const auto x = static_cast<std::size_t>(SelfTest::extended);
        if (extended) {
            EXPECT_TRUE(run.detected[x]) << row.name << ": the extended tests miss it (reports: " << got
                                         << ")\n  their screen: " << ::testing::PrintToString(run.lines[x]);
        }
        if (capture_shows(row.fault, console)) {
            EXPECT_FALSE(harmless(row, channels)) << row.name << " is listed as harmless, but a capture shows it";
            EXPECT_TRUE(run.found()) << row.name << " shows in a capture, but no test finds it";
        }
    }
};

TEST_P(FaultTable, EachReportedByTheTestsMeantForIt) {
    const FaultGroup& group = groups()[static_cast<std::size_t>(GetParam())];
    board_config.channel_count = static_cast<std::int16_t>(group.channels);
    for (const FaultRow* row : group.rows) expect_found_as_listed(*row, group.channels);
}

INSTANTIATE_TEST_SUITE_P(SingleFaults, FaultTable, ::testing::Range(0, static_cast<int>(groups().size())),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return groups()[static_cast<std::size_t>(param.param)].name;
                         });

// The rates follow from the rows above, each of which is checked: F1-F8 find at least 99 % of
// the faults that harm the board, and every stuck cell; of the many stuck cells at random places
// there are at least 300.
TEST(FaultModel, F1ToF8FindAtLeast99PercentOfHarmfulFaultsAndEveryStuckCell) {
    for (int channels : {16, 8}) {
        std::size_t harmful = 0, harmful_found = 0, stuck_cells = 0;
        for (const FaultRow* row : fault_rows_for(channels)) {
            const bool found = meant_test(*row, channels) >= 0 || meant_extended(*row, channels);
            harmful += !harmless(*row, channels);
            harmful_found += found && !harmless(*row, channels);
            if (row->fault.kind != simboard::FaultKind::memory_cell_stuck) continue;
            ++stuck_cells;
            EXPECT_TRUE(meant_extended(*row, channels)) << row->name;
        }
        EXPECT_GE(percent(harmful_found, harmful), 99.0) << channels << " channels";
        if (channels == 16) {
            EXPECT_GE(stuck_cells, 300u);
        }
    }
}

TEST(FaultModel, EveryRowIsAValidFaultWithAUniqueName) {
    std::set<std::string> names;
    for (const FaultRow& row : fault_model()) {
        EXPECT_TRUE(simboard::fault_is_valid(row.fault)) << row.name;
        EXPECT_EQ((row.meant_for < 0 && !row.extended), (row.unseen_why != nullptr)) << row.name;
        EXPECT_TRUE(row.unseen_8_why == nullptr || row.meant_for >= 0 || row.extended) << row.name;
        EXPECT_TRUE(names.insert(identifier(row.name)).second) << "two rows named " << row.name;
    }
}

// A fault the board does not have (bad kind, index, level, pair or neighbour) is refused and
// nothing runs.
class RefusedFault : public ConsoleTest {};

TEST_F(RefusedFault, OutOfRangeFaultsAreNotApplied) {
    using simboard::Fault;
    using simboard::FaultKind;
    auto coupled = [](FaultKind kind, int victim, int neighbour) {
        Fault f{kind, victim, 1, 3};
        f.neighbour = neighbour;
        return f;
    };
    for (const Fault& f : {Fault{FaultKind::kind_count}, Fault{static_cast<FaultKind>(200)},
                           Fault{FaultKind::port_a_pin_stuck, 8, 0}, Fault{FaultKind::port_b_pin_stuck, -1, 1},
                           Fault{FaultKind::port_c_pin_stuck, 3, 2}, Fault{FaultKind::status_bit_stuck, 12, 0},
                           Fault{FaultKind::count_bit_stuck, 13, 1}, Fault{FaultKind::divider_stage_dead, 5},
                           Fault{FaultKind::memory_data_bits_shorted, 3, 0, 3}, Fault{FaultKind::memory_address_lines_bridged, 12, 0, 13},
                           Fault{FaultKind::memory_cell_stuck, 8192, 0, 0}, Fault{FaultKind::memory_cell_stuck, 5, 0, 16},
                           Fault{FaultKind::oscillator_dead, 1}, Fault{FaultKind::ram_chip_dead, 2},
                           Fault{FaultKind::memory_cell_unreachable, 0, 0, 3},  // nothing below address 0
                           coupled(FaultKind::memory_cells_coupled_on_rise, 8191, 1), coupled(FaultKind::memory_cells_coupled_while_0, 0, -1),
                           coupled(FaultKind::memory_cells_coupled_on_fall, 100, 2), coupled(FaultKind::memory_cells_coupled_while_1, 100, 0),
                           coupled(FaultKind::memory_cell_stuck, 100, 1),  // a neighbour only for couplings
                           Fault{FaultKind::memory_address_line_open, 4, 0, 6}, Fault{FaultKind::port_c_pins_shorted, 2, 0, 2},
                           Fault{FaultKind::count_carry_slow, 12}, Fault{FaultKind::oscillator_wrong_frequency, 100},
                           Fault{FaultKind::oscillator_wrong_frequency, 0}, Fault{FaultKind::input_buffer_dead, 16, 0},
                           Fault{FaultKind::external_clock_input_dead, 0, 2}, Fault{FaultKind::self_on_falling_edge, 0, 1}}) {
        const BoardRun run = run_on_fresh_board(f, console);
        EXPECT_FALSE(run.accepted) << "kind " << static_cast<int>(f.kind) << " index " << f.index;
    }
    EXPECT_TRUE(run_on_fresh_board({}, console).accepted);
}

} // namespace
} // namespace jex::testing
