// The extended tests (F8) on the simulated board: the screen of a healthy board, the loopback
// plug question, Esc at every wait, the line each fault leaves and the oscillator's tolerance.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/board_config.h"
#include "board/registers.h"
#include "diagnostics/diagnostics_state.h"
#include "diagnostics/extended_tests.h"
#include "tests/diagnostics/diag_support.h"
#include "tests/diagnostics/self_test_runs.h"
#include "tests/support/fixtures.h"

namespace jex::testing {
namespace {

using simboard::Fault;
using simboard::FaultKind;

class ExtendedTests : public ConsoleTest {
protected:
    void TearDown() override {
        ports::install_bus(&bus);
        ConsoleTest::TearDown();
    }
    // A fresh board with the faults, as the program starts it.
    simboard::SimBoard& start(std::initializer_list<Fault> faults = {}, bool plug = true) {
        board = std::make_unique<simboard::SimBoard>(board_config, board_ports);
        for (const Fault& f : faults) EXPECT_TRUE(board->inject(f));
        board->fit_loopback_plug(plug);
        ports::install_bus(board.get());
        diagnostics::set_start_values();
        set_trigger_duration_source(&diagnostics::state.trigger_clocks);
        board_init();
        return *board;
    }
    // F8 with these keys for its prompt; the Esc, if any, is seen at the key check after
    // `esc_after` others. The lines left on the screen.
    std::vector<std::string> run(std::initializer_list<KeyCode> answer, int esc_after = -1) {
        console.push_keys(answer);
        if (esc_after >= 0) console.push_key(key::Esc);
        console.key_waiting_delay = esc_after >= 0 ? esc_after : kKeysTypedAhead;
        console.key_waiting_calls = 0;
        console.screen().clear();
        diagnostics::extended_tests();
        console.key_waiting_delay = 0;
        return screen_lines(console.text());
    }
    static std::string verdict(const std::vector<std::string>& lines, const char* part) {
        for (const char* v : {"PASS", "FAIL", "NOT TESTED", "STOPPED", "NOT RUN"})
            if (std::count(lines.begin(), lines.end(), summary_line(part, v)) == 1) return v;
        return "(no summary line)";
    }
    // The part's own line, without its name.
    static std::string part_line(const std::vector<std::string>& lines, const char* part) {
        for (const auto& line : lines)
            if (line.rfind(part, 0) == 0 && line.size() > 16) return line.substr(16);
        return "(no line)";
    }
    std::unique_ptr<simboard::SimBoard> board;
};

TEST_F(ExtendedTests, HealthyBoardWithThePlugPassesEveryPart) {
    start();
    const auto lines = run({key::from_char('y')});
    expect_golden(console.text(), golden_path("extended_healthy.txt"));
    EXPECT_TRUE(extended_all_pass(lines)) << ::testing::PrintToString(lines);

    board_config.channel_count = 8;
    start();
    const auto eight = run({key::from_char('y')});
    EXPECT_TRUE(extended_all_pass(eight)) << ::testing::PrintToString(eight);
    EXPECT_EQ(part_line(eight, "memory"), "13 passes over 8192 words: no errors");
    EXPECT_EQ(part_line(eight, "input channels"), "20 patterns from port A: no errors on channels 0-7");
}

// Only y and n answer (either case); without the plug "no" leaves the inputs untested, and a
// "yes" gives failing input lines, not a wait.
TEST_F(ExtendedTests, LoopbackPlugQuestion) {
    struct Case {
        std::initializer_list<KeyCode> keys;
        bool plug;
        const char* answer_line;
        const char* inputs, *inputs_line, *clock_line;
    };
    const Case cases[] = {
        {{key::from_char('x'), key::F1, key::Enter, key::from_char('n')}, false, "loopback plug fitted (y/n)? no",
         "NOT TESTED", "not tested: no loopback plug", "not tested: no loopback plug"},
        {{key::from_char('N')}, true, "loopback plug fitted (y/n)? no", "NOT TESTED", "not tested: no loopback plug",
         "not tested: no loopback plug"},
        {{key::from_char('Y')}, true, "loopback plug fitted (y/n)? yes", "PASS",
         "20 patterns from port A: no errors on channels 0-15", "1000 SELF pulses counted 1000, none while SELF rests"},
        // The probes see the simulated signals and the 1 MHz external clock runs on.
        {{key::from_char('y')}, false, "loopback plug fitted (y/n)? yes", "FAIL",
         "wrong on channels 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", "1000 SELF pulses counted 2005, 1005 more while SELF rests"},
    };
    for (const Case& c : cases) {
        start({}, c.plug);
        const auto lines = run(c.keys);
        EXPECT_EQ(lines.at(1), c.answer_line);
        EXPECT_EQ(verdict(lines, "input channels"), c.inputs) << c.answer_line << " plug " << c.plug;
        EXPECT_EQ(verdict(lines, "external clock"), c.inputs);
        EXPECT_EQ(part_line(lines, "input channels"), c.inputs_line);
        EXPECT_EQ(part_line(lines, "external clock"), c.clock_line);
        EXPECT_EQ(verdict(lines, "memory"), "PASS");
        EXPECT_EQ(lines.back(), "extended tests complete - press any key");
        EXPECT_EQ(console.keys_left(), 0u);
    }
}

// Esc at the prompt runs nothing; Esc at any later wait stops the part that waits and leaves
// the rest unrun. The oscillator part has no wait of its own.
TEST_F(ExtendedTests, EscStopsThemAtEveryWait) {
    simboard::SimBoard& sim = start();
    const std::uint64_t before = sim.elapsed_ns();
    auto lines = run({key::Esc});
    EXPECT_EQ(lines.at(1), "loopback plug fitted (y/n)?");
    EXPECT_EQ(sim.elapsed_ns(), before) << "the board was touched";
    for (const char* part : kExtendedParts) EXPECT_EQ(verdict(lines, part), "NOT RUN") << part;
    EXPECT_EQ(lines.back(), "extended tests stopped - press any key");

    start();
    run({key::from_char('y')});
    const int checks = console.key_waiting_calls;  // every look at the keyboard of a whole run
    std::set<std::string> stopped;
    for (int esc_after = checks - 1; esc_after >= 0 && stopped.size() < 5; --esc_after) {
        start();
        lines = run({key::from_char('y')}, esc_after);
        EXPECT_EQ(lines.back(), "extended tests stopped - press any key") << esc_after;
        bool after_stop = false;
        for (const char* part : kExtendedParts) {
            const std::string v = verdict(lines, part);
            if (after_stop) {
                EXPECT_EQ(v, "NOT RUN") << part << " after Esc at check " << esc_after;
            }
            if (v != "STOPPED") continue;
            stopped.insert(part);
            EXPECT_EQ(part_line(lines, part), "stopped by Esc");
            after_stop = true;
        }
        EXPECT_TRUE(after_stop) << "Esc at check " << esc_after << " stopped nothing";
    }
    EXPECT_EQ(stopped, (std::set<std::string>{"memory", "counting", "wrap bit", "input channels", "external clock"}));
}

// A board that never stops by itself and whose count never gives it away is waited for as long
// as twenty times the run should take (and 100 ms); Esc ends that wait at once: the look at the
// keyboard that saw it is the last one.
TEST_F(ExtendedTests, EscEndsTheWaitForABoardThatDoesNotStop) {
    const std::initializer_list<Fault> endless = {{FaultKind::stop_counter_bit_stuck, 3, 0},
                                                 {FaultKind::count_bit_stuck, 12, 0},
                                                 {FaultKind::status_bit_stuck, 13, 0}};
    start(endless);
    auto lines = run({key::from_char('y')});
    EXPECT_EQ(verdict(lines, "counting"), "FAIL");
    EXPECT_EQ(part_line(lines, "counting").rfind("code 7 does not stop by itself (count ", 0), 0u) << part_line(lines, "counting");
    const int checks_while_waiting = console.key_waiting_calls;

    start(endless);
    lines = run({key::from_char('y')}, checks_while_waiting / 2);
    EXPECT_EQ(verdict(lines, "counting"), "STOPPED");
    EXPECT_EQ(console.key_waiting_calls, checks_while_waiting / 2 + 1) << "the wait ran on after Esc";
}

// The part each fault fails and the line it leaves, the other parts passing.
TEST_F(ExtendedTests, EachFaultFailsItsPartWithALineThatSaysWhat) {
    struct Case {
        Fault fault;
        const char* part;
        const char* line;
    };
    const Case cases[] = {
        // Bit 0 of word 0 should read 1 after passes 2, 3, 7, 8 and 10 (55).
        {{FaultKind::memory_cell_stuck, 0x0000, 0, 0}, "memory", "5 errors, first addr 0000 expected ffff actual fffe pass 2"},
        // Word 0124 holds ff while the odd words go from 00 to ff (pass 3) and is read before
        // anything writes it again.
        {{FaultKind::memory_cells_coupled_on_rise, 0x0124, 0, 4, -1}, "memory",
         "1 error, first addr 0124 expected ffff actual ffef pass 3"},
        {{FaultKind::count_carry_slow, 7}, "counting", "code 7 stopped at count 6, not 4102"},
        {{FaultKind::divider_stage_dead, 1}, "counting", "code 6: the count stands still at 0"},
        {{FaultKind::stop_counter_bit_stuck, 0, 0}, "counting", "code 7 still recording at count 4360, past 4102"},
        {{FaultKind::divider_stage_wrong_ratio, 4}, "counting", "code 3 took 985 status reads, 3.0 times code 4's"},
        {{FaultKind::divider_stage_dead, 4}, "oscillator", "not measured: oscillator/32 did not stop at count 4102"},
        // Bit 13 clears on the second wrap and sets again on the third.
        {{FaultKind::wrap_not_sticky}, "wrap bit", "8192 errors, first after 16384 clocks: expected 2000 actual 0000"},
        {{FaultKind::oscillator_wrong_frequency, 33}, "oscillator", "13.20 MHz measured, 40.00 configured: off by more than 2 %"},
        {{FaultKind::input_buffer_dead, 5, 1}, "input channels", "wrong on channels 5"},
        {{FaultKind::port_c_pins_shorted, 0, 0, 1}, "input channels", "wrong on channels 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"},
        {{FaultKind::external_clock_input_dead, 0, 0}, "external clock", "1000 SELF pulses counted 0"},
    };
    for (const Case& c : cases) {
        start({c.fault});
        const auto lines = run({key::from_char('y')});
        EXPECT_EQ(part_line(lines, c.part), c.line) << c.part;
        EXPECT_EQ(verdict(lines, c.part), "FAIL") << c.line;
        EXPECT_EQ(lines.back(), "extended tests complete - press any key");
    }
}

// The oscillator against the PC's clock, within 2 % of the configured frequency; a board with
// no frequency configured fails, as its captures could show no time.
TEST_F(ExtendedTests, OscillatorMeasuredAgainstTheConfiguredFrequency) {
    struct Case {
        float board_mhz, configured_mhz;
        const char* line;
        const char* verdict;
    };
    const Case cases[] = {
        {40.0f, 40.5f, "39.97 MHz measured, 40.50 configured: within 2 %", "PASS"},
        {40.0f, 39.3f, "39.97 MHz measured, 39.30 configured: within 2 %", "PASS"},
        {40.0f, 41.0f, "39.97 MHz measured, 41.00 configured: off by more than 2 %", "FAIL"},
        {25.0f, 25.0f, "25.01 MHz measured, 25.00 configured: within 2 %", "PASS"},
        {40.0f, 0.0f, "39.97 MHz measured, no frequency configured", "FAIL"},
        {40.0f, NAN, "39.97 MHz measured, no frequency configured", "FAIL"},
        // The board's oscillator is the configured one: none at all.
        {0.0f, 0.0f, "not measured: the counting failed before oscillator/32", "FAIL"},
    };
    for (const Case& c : cases) {
        board_config.oscillator_mhz = c.board_mhz;
        start();
        board_config.oscillator_mhz = c.configured_mhz;
        const auto lines = run({key::from_char('y')});
        EXPECT_EQ(part_line(lines, "oscillator"), c.line);
        EXPECT_EQ(verdict(lines, "oscillator"), c.verdict) << c.line;
        EXPECT_EQ(verdict(lines, "counting"), c.board_mhz > 0 ? "PASS" : "FAIL") << c.line;
    }
}

} // namespace
} // namespace jex::testing
