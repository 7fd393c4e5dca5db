#pragma once
// Runs the self-tests (F1-F5 and the extended tests, F8) on a simulated board and judges their
// output as a technician would: an error line, a reset value other than 8000, clock counts that
// do not halve, or a part of the extended tests that does not PASS.
// Free of the test framework so the benchmarks can share it.
#include <algorithm>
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
#include "diagnostics/extended_tests.h"
#include "diagnostics/main_menu.h"
#include "diagnostics/self_tests.h"
#include "board/port_bus.h"
#include "platform/screen/script_backend.h"
#include "platform/simboard/simboard.h"

namespace jex::testing {

enum class SelfTest : int { reset, address, clocks, memory, trigger, extended };
constexpr std::array<SelfTest, 6> kSelfTests = {SelfTest::reset,  SelfTest::address, SelfTest::clocks,
                                                SelfTest::memory, SelfTest::trigger, SelfTest::extended};
constexpr std::size_t kFiveTests = 5;  // F1-F5, the tests before the extended ones
constexpr std::array<const char*, 6> kSelfTestNames = {"reset", "address", "clocks", "memory", "trigger", "extended"};

inline KeyCode menu_key(SelfTest t) { return t == SelfTest::extended ? key::F8 : key::function(static_cast<int>(t) + 1); }

inline void (*self_test_function(SelfTest t))() {
    constexpr std::array<void (*)(), 6> functions = {diagnostics::reset_test, diagnostics::address_count_test,
                                                     diagnostics::clocks_test, diagnostics::memory_test,
                                                     diagnostics::trigger_test, diagnostics::extended_tests};
    return functions[static_cast<std::size_t>(t)];
}

// The extended tests' summary: one line per part, its name and its verdict.
constexpr std::array<const char*, 6> kExtendedParts = {"memory", "counting", "wrap bit", "oscillator",
                                                       "input channels", "external clock"};
inline std::string summary_line(const char* part, const char* verdict) {
    std::string line = std::string(8, ' ') + part;
    line.resize(24, ' ');
    return line + verdict;
}

inline std::vector<std::string> non_empty_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The non-empty lines a test left on a screen cleared just before it. The extended tests are
// told that the loopback plug is fitted.
inline std::vector<std::string> run_self_test(SelfTest t, screen::ScriptBackend& console) {
    console.screen().clear();
    if (t == SelfTest::extended) console.push_key(key::from_char('y'));
    self_test_function(t)();
    return non_empty_lines(console.text());
}

// Keys queued for the waits after the tests, which the tests must not see pressed while they run.
constexpr int kKeysTypedAhead = 1 << 30;

// Every part of the extended tests passed, and they ran to their end.
inline bool extended_all_pass(const std::vector<std::string>& lines) {
    std::size_t passed = 0;
    for (const char* part : kExtendedParts)
        for (const auto& line : lines) passed += line == summary_line(part, "PASS");
    return passed == kExtendedParts.size() && !lines.empty() && lines.back() == "extended tests complete - press any key";
}

// The part line of the first part that did not pass, its blanks run together.
inline std::string first_failed_part(const std::vector<std::string>& lines) {
    for (const char* part : kExtendedParts) {
        if (std::find(lines.begin(), lines.end(), summary_line(part, "PASS")) != lines.end()) continue;
        for (const auto& line : lines) {
            if (line.rfind(part, 0) != 0) continue;
            std::string text;
            for (char c : line)
                if (c != ' ' || text.empty() || text.back() != ' ') text += c;
            return text;
        }
        return std::string(part) + ": no line";
    }
    return "";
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
    case SelfTest::extended: return !extended_all_pass(lines);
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
    if (t == SelfTest::extended) return first_failed_part(lines);
    for (const auto& line : lines)
        if (line != "pass 1 complete" && line.find("- press any key") == std::string::npos) return line;
    return lines.empty() ? std::string() : lines.front();
}

struct BoardRun {
    bool accepted = false;  // the board took the fault; nothing ran when it refused it
    std::array<bool, kSelfTests.size()> detected{};
    std::array<std::vector<std::string>, kSelfTests.size()> lines;  // each test's lines below the menu
    bool found_by_five() const {
        const auto five = detected.begin() + kFiveTests;
        return std::find(detected.begin(), five, true) != five;
    }
    bool found() const { return found_by_five() || detected[static_cast<std::size_t>(SelfTest::extended)]; }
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

// A fresh board with the fault and the loopback plug, started as the program starts it, then
// F1..F5 and F8 (the plug fitted: yes) from the menu, each screen judged at its wait key as the
// user sees it. A fault the board refuses runs nothing.
inline BoardRun run_on_fresh_board(const simboard::Fault& fault, screen::ScriptBackend& console) {
    BoardRun run;
    simboard::SimBoard board(board_config, board_ports);
    if (!board.inject(fault)) return run;
    board.fit_loopback_plug(true);
    run.accepted = true;
    ports::install_bus(&board);
    diagnostics::set_start_values();
    set_trigger_duration_source(&diagnostics::state.trigger_clocks);
    board_init();
    std::vector<std::string> screens;
    console.on_read = [&screens](const screen::ScriptBackend& c) { screens.push_back(c.text()); };
    console.key_waiting_delay = kKeysTypedAhead;
    for (SelfTest t : kSelfTests) {
        console.push_key(menu_key(t));
        if (t == SelfTest::extended) console.push_key(key::from_char('y'));
        console.push_key(key::from_char(' '));
    }
    console.push_key(key::F10);
    diagnostics::main_menu();
    console.on_read = nullptr;
    console.key_waiting_delay = 0;
    ports::install_bus(nullptr);
    const std::vector<std::string> menu = non_empty_lines(screens.front());
    for (SelfTest t : kSelfTests) {
        auto i = static_cast<std::size_t>(t);
        // Menu, result, menu, ... ; the extended tests read their plug answer first.
        run.lines[i] = t == SelfTest::extended ? non_empty_lines(screens.at(2 * i + 2)) : below_menu(screens.at(2 * i + 1), menu);
        run.detected[i] = reports_fault(t, run.lines[i]);
    }
    return run;
}

} // namespace jex::testing
