#pragma once
// Runs the five self-tests on a simulated board and judges their output as a technician would:
// an error line, a reset value other than 8000, or clock counts that do not halve.
// Free of the test framework so the benchmarks can share it.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "board/board_config.h"
#include "board/registers.h"
#include "diagnostics/diagnostics_state.h"
#include "diagnostics/self_tests.h"
#include "board/port_bus.h"
#include "platform/screen/script_backend.h"
#include "platform/simboard/simboard.h"

namespace jex::testing {

enum class SelfTest : int { reset, address, clocks, memory, trigger };
constexpr std::array<SelfTest, 5> kSelfTests = {SelfTest::reset, SelfTest::address, SelfTest::clocks,
                                                SelfTest::memory, SelfTest::trigger};
constexpr std::array<const char*, 5> kSelfTestNames = {"reset", "address", "clocks", "memory", "trigger"};

inline void (*self_test_function(SelfTest t))() {
    constexpr std::array<void (*)(), 5> functions = {diagnostics::reset_test, diagnostics::address_count_test,
                                                     diagnostics::clocks_test, diagnostics::memory_test,
                                                     diagnostics::trigger_test};
    return functions[static_cast<std::size_t>(t)];
}

// The non-empty lines a test left on a screen cleared just before it.
inline std::vector<std::string> run_self_test(SelfTest t, screen::ScriptBackend& console) {
    console.screen().clear();
    self_test_function(t)();
    std::vector<std::string> lines;
    std::stringstream in(console.text());
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The five counts of the clocks test, or an empty list when the output is not five numbers.
inline std::vector<long> clock_counts(const std::vector<std::string>& lines) {
    std::vector<long> counts;
    if (lines.size() != 6) return {};
    for (std::size_t i = 0; i < 5; ++i) counts.push_back(std::strtol(lines[i].c_str(), nullptr, 10));
    return counts;
}

// Each count about half the one before, none zero.
inline bool counts_halve(const std::vector<long>& v) {
    if (v.size() != 5) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] <= 0) return false;
        if (i == 0) continue;
        double half = static_cast<double>(v[i - 1]) / 2.0;
        if (std::fabs(static_cast<double>(v[i]) - half) > std::max(2.0, v[i - 1] / 8.0)) return false;
    }
    return true;
}

inline bool reports_fault(SelfTest t, const std::vector<std::string>& lines) {
    auto only = [&](std::initializer_list<const char*> clean) {
        for (const auto& line : lines) {
            bool ok = false;
            for (const char* c : clean) ok = ok || line == c;
            if (!ok) return true;
        }
        return false;
    };
    switch (t) {
    case SelfTest::reset: return lines.size() != 1 || lines[0] != "RESET TEST 8000 this should read 8000 - press any key";
    case SelfTest::address: return only({"ADDRESS TEST COMPLETE - press any key"});
    case SelfTest::clocks: return !counts_halve(clock_counts(lines));
    case SelfTest::memory: return only({"pass 1 complete", "memory test complete - press any key"});
    case SelfTest::trigger: return only({"trigger test complete - press any key"});
    }
    return true;
}

struct BoardRun {
    std::array<bool, 5> detected{};
    std::array<std::vector<std::string>, 5> lines;
};

// A fresh board with the fault, started as the program starts it, then F1..F5 in menu order.
inline BoardRun run_on_fresh_board(const simboard::Fault& fault, screen::ScriptBackend& console) {
    simboard::SimBoard board(board_config, board_ports);
    if (fault.kind != simboard::FaultKind::none) board.inject(fault);
    ports::install_bus(&board);
    diagnostics::set_start_values();
    set_trigger_duration_source(&diagnostics::state.trigger_clocks);
    board_init();
    BoardRun run;
    for (SelfTest t : kSelfTests) {
        auto i = static_cast<std::size_t>(t);
        run.lines[i] = run_self_test(t, console);
        run.detected[i] = reports_fault(t, run.lines[i]);
    }
    ports::install_bus(nullptr);
    return run;
}

} // namespace jex::testing
