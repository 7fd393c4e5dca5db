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
#include "console/key_codes.h"
#include "diagnostics/diagnostics_state.h"
#include "diagnostics/main_menu.h"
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

inline std::vector<std::string> non_empty_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The non-empty lines a test left on a screen cleared just before it.
inline std::vector<std::string> run_self_test(SelfTest t, screen::ScriptBackend& console) {
    console.screen().clear();
    self_test_function(t)();
    return non_empty_lines(console.text());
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
    if (v.size() != 5) return false;  // also: a count line scrolled off or replaced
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

// What a technician notices first on a test's screen: the clocks test's counts, the reset
// test's line, or the first line a healthy board does not show.
inline std::string first_finding(SelfTest t, const std::vector<std::string>& lines) {
    if (t == SelfTest::clocks) {
        std::string counts;
        for (std::size_t i = 0; i + 1 < lines.size() && i < 5; ++i) counts += (i ? " " : "") + lines[i];
        return "counts " + counts;
    }
    for (const auto& line : lines)
        if (line != "pass 1 complete" && line.find("- press any key") == std::string::npos) return line;
    return lines.empty() ? std::string() : lines.front();
}

struct BoardRun {
    bool accepted = false;  // the board took the fault; nothing ran when it refused it
    std::array<bool, 5> detected{};
    std::array<std::vector<std::string>, 5> lines;  // each test's lines below the menu
};

// What a test left below the menu at its "press any key" wait: the screen's lines without the
// menu's own (long outputs scroll part of the menu away).
inline std::vector<std::string> below_menu(const std::string& screen, const std::vector<std::string>& menu) {
    std::vector<std::string> lines;
    for (std::string& line : non_empty_lines(screen)) {
        bool is_menu = false;
        for (const auto& m : menu) is_menu = is_menu || line == m;
        if (!is_menu) lines.push_back(std::move(line));
    }
    return lines;
}

// A fresh board with the fault, started as the program starts it, then F1..F5 from the menu,
// each screen judged at its wait key as the user sees it. A fault the board refuses runs nothing.
inline BoardRun run_on_fresh_board(const simboard::Fault& fault, screen::ScriptBackend& console) {
    BoardRun run;
    simboard::SimBoard board(board_config, board_ports);
    if (!board.inject(fault)) return run;
    run.accepted = true;
    ports::install_bus(&board);
    diagnostics::set_start_values();
    set_trigger_duration_source(&diagnostics::state.trigger_clocks);
    board_init();
    std::vector<std::string> screens;
    console.on_read = [&screens](const screen::ScriptBackend& c) { screens.push_back(c.text()); };
    for (SelfTest t : kSelfTests) console.push_keys({key::function(static_cast<int>(t) + 1), key::from_char(' ')});
    console.push_key(key::F10);
    diagnostics::main_menu();
    console.on_read = nullptr;
    ports::install_bus(nullptr);
    const std::vector<std::string> menu = non_empty_lines(screens.front());
    for (SelfTest t : kSelfTests) {
        auto i = static_cast<std::size_t>(t);
        run.lines[i] = below_menu(screens.at(2 * i + 1), menu);
        run.detected[i] = reports_fault(t, run.lines[i]);
    }
    return run;
}

} // namespace jex::testing
