// Which self-test reports which single board fault. Each fault gets a fresh simulated board,
// started as the program starts it, and F1..F5 in menu order.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/diagnostics/self_test_runs.h"
#include "tests/support/fixtures.h"

namespace jex::testing {
namespace {

using simboard::Fault;
using simboard::FaultKind;

// One character per test, in the order reset, address, clocks, memory, trigger:
// a letter: that test must report the fault; '-': it must not (the fault is off its path);
// '?': not asserted, the table shows what happened.
struct FaultRow {
    Fault fault;
    std::string name;
    std::string expect;
};

std::string bits_label(const char* kind, int bit) { return std::string(kind) + " " + std::to_string(bit); }

std::vector<FaultRow> fault_rows() {
    std::vector<FaultRow> rows;
    // The memory address follows the count's bits 12..0; the trigger test bounds bits 11..0, and a
    // stuck-low bit can only lower that bound, so it shows only where the low byte is compared.
    // The clocks test's small counts hide some bits and not others: not asserted.
    for (int b = 0; b <= 13; ++b) {
        std::string low = std::string("-A?") + (b <= 12 ? 'M' : '-') + (b < 8 ? 'T' : '-');
        std::string high = std::string("RA?") + (b <= 12 ? 'M' : '-') + (b < 12 ? 'T' : '-');
        rows.push_back({{FaultKind::address_bit_stuck_low, b, 0}, bits_label("count bit stuck 0", b), low});
        rows.push_back({{FaultKind::address_bit_stuck_high, b, 0}, bits_label("count bit stuck 1", b), high});
    }
    for (int b = 0; b <= 15; ++b) {
        // The trigger test looks only at the low byte of the data word.
        const char* expect = b < 8 ? "---MT" : "---M-";
        rows.push_back({{FaultKind::data_bit_stuck_low, b, 0}, bits_label("data bit stuck 0", b), expect});
        rows.push_back({{FaultKind::data_bit_stuck_high, b, 0}, bits_label("data bit stuck 1", b), expect});
    }
    for (auto [a, b] : {std::pair{0, 1}, std::pair{6, 7}, std::pair{7, 8}, std::pair{3, 12}, std::pair{14, 15}})
        rows.push_back({{FaultKind::data_bits_shorted, a, b},
                        "data bits shorted " + std::to_string(a) + "+" + std::to_string(b), a < 8 ? "---MT" : "---M-"});
    // The trigger test's ramp repeats every 256 words, so lines 8 and up alias equal bytes there.
    for (int l = 0; l <= 12; ++l) {
        const char* expect = l < 8 ? "---MT" : "---M-";
        rows.push_back({{FaultKind::memory_address_line_stuck_low, l, 0}, bits_label("memory line stuck 0", l), expect});
        rows.push_back({{FaultKind::memory_address_line_stuck_high, l, 0}, bits_label("memory line stuck 1", l), expect});
    }
    // A first stage that passes the oscillator through doubles all five counts alike, so their
    // ratios stay right: only the absolute count, which depends on the PC's speed, would show it.
    for (int s = 0; s <= 4; ++s)
        rows.push_back({{FaultKind::divider_stage_stuck, s, 0}, bits_label("divider stage stuck", s), s == 0 ? "--?--" : "--C--"});
    for (int b = 0; b <= 7; ++b) {
        rows.push_back({{FaultKind::trigger_bit_stuck_low, b, 0}, bits_label("trigger bit stuck 0", b), "----T"});
        rows.push_back({{FaultKind::trigger_bit_stuck_high, b, 0}, bits_label("trigger bit stuck 1", b), "----T"});
    }
    rows.push_back({{FaultKind::never_stops, 0, 0}, "recording never stops", "----T"});
    // On a fresh board the count is 0 already, so F1 and F2 cannot see it; F3 starts after F2's
    // clocks. The memory test's read pass starts 8192 clocks after its write pass: the same address.
    rows.push_back({{FaultKind::reset_keeps_count, 0, 0}, "reset keeps count", "--C-T"});
    return rows;
}

std::string detections(const BoardRun& run) {
    std::string s;
    for (std::size_t i = 0; i < 5; ++i) s += run.detected[i] ? "RACMT"[i] : '-';
    return s;
}

class FaultTable : public ConsoleTest {};

TEST_F(FaultTable, EachFaultReportedByTheTestMeantToFindIt) {
    ASSERT_EQ(detections(run_on_fresh_board({}, console)), "-----") << "healthy board must be clean";
    int detected = 0, total = 0;
    std::vector<std::string> missed;
    std::printf("%-26s reset address clocks memory trigger\n", "fault");
    for (const FaultRow& row : fault_rows()) {
        BoardRun run = run_on_fresh_board(row.fault, console);
        const std::string got = detections(run);
        std::printf("%-26s", row.name.c_str());
        for (std::size_t i = 0; i < 5; ++i) std::printf(" %*s", i == 0 ? 5 : static_cast<int>(std::string(kSelfTestNames[i]).size()), run.detected[i] ? "X" : ".");
        std::printf("\n");
        ++total;
        if (got != "-----") ++detected;
        else missed.push_back(row.name);
        for (std::size_t i = 0; i < 5; ++i) {
            if (row.expect[i] == '?') continue;
            EXPECT_EQ(run.detected[i], row.expect[i] != '-')
                << row.name << ": " << kSelfTestNames[i] << " test; expected " << row.expect << " got " << got
                << "\n  output: " << ::testing::PrintToString(run.lines[i]);
        }
    }
    std::printf("detected %d of %d single faults (%.1f%%)\n", detected, total, 100.0 * detected / total);
    for (const auto& name : missed) std::printf("not detected: %s\n", name.c_str());
}

// A reset that keeps the count shows in the reset test as soon as anything has clocked the board.
TEST_F(FaultTable, ResetKeepingCountShowsInResetTestAfterClocks) {
    simboard::SimBoard board(board_config, board_ports);
    board.inject({FaultKind::reset_keeps_count, 0, 0});
    ports::install_bus(&board);
    diagnostics::set_start_values();
    set_trigger_duration_source(&diagnostics::state.trigger_clocks);
    board_init();
    run_self_test(SelfTest::address, console);
    EXPECT_TRUE(reports_fault(SelfTest::reset, run_self_test(SelfTest::reset, console)));
    ports::install_bus(&bus);
}

} // namespace
} // namespace jex::testing
