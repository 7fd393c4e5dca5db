// The self-tests against the trace bus: exact port sequences where the order matters, and the
// messages for scripted board answers.
#include <algorithm>
#include <cstdio>
#include <string>

#include "board/board_config.h"
#include "board/registers.h"
#include "diagnostics/self_tests.h"
#include "tests/diagnostics/diag_support.h"
#include "tests/support/fixtures.h"

namespace jex::testing {
namespace {

using ports::Access;
using ports::R;
using ports::TraceEntry;
using ports::W;
namespace diag = jex::diagnostics;

constexpr std::uint16_t A = 0x390, B = 0x391, C = 0x392;

class SelfTestTrace : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        board_init();
        bus.clear();
    }
    std::vector<std::string> lines() const { return screen_lines(console.text()); }
};

TEST_F(SelfTestTrace, ResetTestSequenceAndLine) {
    bus.script_word(0x8000);
    diag::reset_test();
    const std::vector<TraceEntry> expected = {
        W(A, 0x00), W(C, 0xEF), W(C, 0xFF),             // clock select 0
        W(A, 0x00), W(C, 0xEF), W(C, 0xFF),             // MR* low
        W(C, 0x7F), W(C, 0xFF),                         // one SELF clock under reset
        W(A, 0x80), W(C, 0xEF), W(C, 0xFF),             // MR* high
        W(C, 0xFB), R(B, 0x00), W(C, 0xF7), R(B, 0x80), W(C, 0xFF),
    };
    EXPECT_EQ(to_string(bus.trace), to_string(expected));
    EXPECT_EQ(lines(), std::vector<std::string>{"RESET TEST 8000 this should read 8000 - press any key"});
}

TEST_F(SelfTestTrace, ResetTestPrintsWhateverTheRegisterHolds) {
    bus.script_word(0x0007);
    diag::reset_test();
    EXPECT_EQ(lines(), std::vector<std::string>{"RESET TEST 0007 this should read 8000 - press any key"});
}

// Interrupts are masked exactly around release_reset and set_clock_select(0), per code.
TEST_F(SelfTestTrace, ClocksTestMasksOnlyTheCountingWindow) {
    for (std::uint16_t v : {0x8000 | 57, 0x8000 | 30, 0x8000 | 15, 6, 0xC000 | 3}) bus.script_word(v);
    diag::clocks_test();

    std::vector<TraceEntry> expected;
    std::uint8_t released = 0x00; // MR* as the previous pass left it
    for (std::uint8_t code : {7, 6, 5, 4, 3}) {
        const std::vector<TraceEntry> one = {
            W(A, static_cast<std::uint8_t>(released | code)), W(C, 0xEF), W(C, 0xFF),
            W(A, code), W(C, 0xEF), W(C, 0xFF),
            {Access::mask_interrupts, 0, 0},
            W(A, static_cast<std::uint8_t>(0x80 | code)), W(C, 0xEF), W(C, 0xFF),
            W(A, 0x80), W(C, 0xEF), W(C, 0xFF),
            {Access::unmask_interrupts, 0, 0},
            W(C, 0xFB), R(B, 0), W(C, 0xF7), R(B, 0), W(C, 0xFF),
        };
        expected.insert(expected.end(), one.begin(), one.end());
        released = 0x80;
    }
    auto actual = bus.trace; // read values are checked through the printed lines
    for (auto& e : actual)
        if (e.kind == Access::read) e.value = 0;
    EXPECT_EQ(to_string(actual), to_string(expected));
    EXPECT_EQ(lines(), (std::vector<std::string>{"57", "30", "15", "6", "3",
                                                 "each of the above values should be half the previous - press any key"}));
}

TEST_F(SelfTestTrace, ClockUntilTriggerStopsAtTheTriggeredBit) {
    struct Case {
        int trigger_at; // iteration showing bit 14; -1: never
        std::uint16_t count;
    };
    for (Case c : {Case{0, 0}, Case{5, 5}, Case{521, 521}, Case{-1, 522}}) {
        bus.clear();
        const int runs = c.trigger_at < 0 ? 522 : c.trigger_at + 1;
        for (int i = 0; i < runs; ++i) {
            bool last = i == c.trigger_at;
            bus.script_word(static_cast<std::uint16_t>(last ? 0x1234 : i)); // data
            bus.script_word(static_cast<std::uint16_t>(last ? 0xC000 | i : 0x8000 | i));
        }
        bus.fallback = 0x00;
        diag::TriggerRun run = diag::clock_until_trigger();
        EXPECT_EQ(run.count, c.count) << c.trigger_at;
        if (c.trigger_at >= 0) {
            EXPECT_EQ(run.data, 0x1234);
            EXPECT_EQ(run.status, 0xC000 | c.trigger_at);
        } else {
            EXPECT_EQ(run.data, 521);
            EXPECT_EQ(run.status, 0x8000 | 521);
        }
        // Each iteration: SELF low, data read (4 C writes), SELF high, status read (3 C writes).
        EXPECT_EQ(bus.trace.size(), static_cast<std::size_t>(runs) * (1 + 6 + 1 + 5));
    }
}

TEST_F(SelfTestTrace, AddressTestComparesOnlyTheCountBits) {
    for (int i = 0; i <= 8192; ++i) bus.script_word(static_cast<std::uint16_t>(0x8000 | i));
    diag::address_count_test();
    EXPECT_EQ(lines(), std::vector<std::string>{"ADDRESS TEST COMPLETE - press any key"});
}

// A count that wraps to 0 after 8192 clocks fails only the last comparison.
TEST_F(SelfTestTrace, AddressTestCatchesWrapAt8192) {
    for (int i = 0; i < 8192; ++i) bus.script_word(static_cast<std::uint16_t>(0x8000 | i));
    bus.script_word(0x8000);
    diag::address_count_test();
    EXPECT_EQ(lines(), (std::vector<std::string>{"ADDRESS COUNT TEST ERROR expected 2000 actual 8000",
                                                 "ADDRESS TEST COMPLETE - press any key"}));
}

// Every read gives 0xFF: the last failing word of pass 2 is 0x1fdf (byte 0xfe).
TEST_F(SelfTestTrace, MemoryTestMessagesByChannelCount) {
    struct Case {
        std::int16_t channels;
        const char* last_error;
    };
    for (Case c : {Case{8, "ERROR addr 1fdf  expected 00fe actual 00ff"},
                   Case{16, "ERROR addr 1fdf  expected fefe actual ffff"},
                   Case{12, "ERROR addr 1fdf  expected fefe actual ffff"}}) {
        console.screen().clear();
        board_config.channel_count = c.channels;
        diag::memory_test();
        auto l = lines();
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[l.size() - 2], c.last_error) << c.channels;
        EXPECT_EQ(l.back(), "memory test complete - press any key");
    }
}

// Port B carries the pattern byte, each followed by one SELF clock with both data selects low.
TEST_F(SelfTestTrace, MemoryTestWritesBothPatternsThroughPortB) {
    diag::memory_test();
    std::vector<int> expected = {0x00};
    for (int i = 0; i < 8192; ++i) expected.push_back(i & 0xFF);
    expected.push_back(0x00);
    for (int i = 0; i < 8192; ++i) expected.push_back(i >> 5);
    EXPECT_EQ(writes_to(bus.trace, B), expected);

    int data_writes = 0;
    for (std::size_t n = 0; n + 2 < bus.trace.size(); ++n) {
        if (bus.trace[n].kind != Access::write || bus.trace[n].address != B) continue;
        if (bus.trace[n + 1] == W(C, 0xFC)) continue; // memory_write_mode's own 0x00
        ++data_writes;
        ASSERT_EQ(bus.trace[n + 1], W(C, 0x7C)) << n;
        ASSERT_EQ(bus.trace[n + 2], W(C, 0xFC)) << n;
    }
    EXPECT_EQ(data_writes, 2 * 8192);
}

// A board that never shows the triggered bit: every pattern fails, and the count never
// having started, the recording end comes "early".
TEST_F(SelfTestTrace, TriggerTestWithoutTriggerReportsEveryPattern) {
    bus.fallback = 0x00;
    diag::trigger_test();
    auto l = lines();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[l.size() - 3], "trigger test error expected data ff actual 0 address 0");
    EXPECT_EQ(l[l.size() - 2], "trigger count completes early 0");
    EXPECT_EQ(l.back(), "trigger test complete - press any key");

    std::vector<int> fill = {0x00};
    for (int i = 0; i <= 512; ++i) fill.push_back(i & 0xFF);
    EXPECT_EQ(writes_to(bus.trace, B), fill);
}

// Scripted answers for one clock_until_trigger: the ramp's word at each address and the
// triggered bit from the iteration `at`.
void script_trigger_run(ports::TraceBus& bus, int at, std::uint16_t data_at_trigger) {
    for (int i = 0; i <= at; ++i) {
        bus.script_word(static_cast<std::uint16_t>(i == at ? data_at_trigger : i & 0xFF));
        bus.script_word(static_cast<std::uint16_t>((i == at ? 0xC000 : 0x8000) | (i + 1)));
    }
}

// The board's answers to the whole trigger test: where each pattern triggers and what the data
// lines show there, and the status word one clock before and one after the stop.
struct TriggerBoard {
    const char* name;
    int (*trigger_at)(int p);
    std::uint16_t (*data_at)(int p, int at);
    std::uint16_t before_stop, after_stop;
};

void script_trigger_test(ports::TraceBus& bus, const TriggerBoard& board) {
    script_trigger_run(bus, 5, 5); // short don't-care
    script_trigger_run(bus, 6, 6); // long don't-care
    for (int p = 0; p <= 0xFF; ++p) {
        const int at = board.trigger_at(p);
        script_trigger_run(bus, at, board.data_at(p, at));
    }
    bus.script_word(board.before_stop);
    bus.script_word(board.after_stop);
}

int healthy_trigger(int p) { return p >= 5 ? p : 256 + p; }
std::uint16_t ramp_data(int, int at) { return static_cast<std::uint16_t>(at & 0xFF); }

// The pattern check wants p itself at the count where p first comes round; data that merely
// equals the count (always true on the ramp) is no proof the board triggered on p.
TEST_F(SelfTestTrace, TriggerPatternCheckWantsThePatternWhereItFirstComesRound) {
    const TriggerBoard boards[] = {
        {"healthy", healthy_trigger, ramp_data, 0xC000 | 0x1FF, 0x4000 | 0x200},
        {"comparator always matching", [](int) { return 5; }, ramp_data, 0xC000 | 0x1FF, 0x4000 | 0x200},
        {"pattern bit 0 stuck at 1", [](int p) { return healthy_trigger(p | 1); }, ramp_data, 0xC000, 0x4000},
        {"right data, second lap", [](int p) { return 256 + p; }, ramp_data, 0xC000, 0x4000},
    };
    for (const TriggerBoard& board : boards) {
        console.screen().clear();
        bus.clear();
        script_trigger_test(bus, board);
        diag::trigger_test();
        std::vector<std::string> expected;
        for (int p = 0; p <= 0xFF; ++p) {
            const int at = board.trigger_at(p);
            if (at == healthy_trigger(p)) continue;
            char line[80];
            std::snprintf(line, sizeof line, "trigger test error expected data %x actual %x address %x", p, at & 0xFF,
                          0xC000 | (at + 1));
            expected.push_back(line);
        }
        expected.push_back("trigger test complete - press any key");
        auto l = lines();
        // Only the last lines are on the screen; the pattern lines scroll.
        const std::size_t shown = std::min(l.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(l.end() - static_cast<std::ptrdiff_t>(shown), l.end()),
                  std::vector<std::string>(expected.end() - static_cast<std::ptrdiff_t>(shown), expected.end()))
            << board.name;
    }
}

// Recording must still be on one clock before the stop and off one clock after it: 4095 and
// 4096 SELF clocks after the triggering one.
TEST_F(SelfTestTrace, RecordingEndIsCheckedOnBothSides) {
    struct Case {
        std::uint16_t before_stop, after_stop;
        const char* error; // nullptr: none
    };
    for (Case c : {Case{0xC000 | 0x1FF, 0x4000 | 0x200, nullptr}, Case{0x4000 | 0x1FF, 0x4000 | 0x200, "trigger count completes early 41ff"},
                   Case{0xC000 | 0x1FF, 0xC000 | 0x200, "trigger count does not complete c200"}}) {
        console.screen().clear();
        bus.clear();
        script_trigger_test(bus, {"", healthy_trigger, ramp_data, c.before_stop, c.after_stop});
        diag::trigger_test();
        std::vector<std::string> expected;
        if (c.error) expected.push_back(c.error);
        expected.push_back("trigger test complete - press any key");
        EXPECT_EQ(lines(), expected);
    }

    // SELF pulses (C 7F then FF) between the last status read of the pattern part and each of
    // the two reads that follow.
    std::vector<int> pulses_before_reads;
    int pulses = 0;
    const auto& t = bus.trace;
    std::size_t last_pattern_read = 0;
    int reads_seen = 0;
    for (std::size_t n = t.size(); n-- > 0;)
        if (t[n].kind == Access::read && ++reads_seen == 6) {  // the two status reads, the last run's 4 reads
            last_pattern_read = n;
            break;
        }
    for (std::size_t n = last_pattern_read + 1; n + 1 < t.size(); ++n) {
        if (t[n] == W(C, 0x7F) && t[n + 1] == W(C, 0xFF)) ++pulses;
        if (t[n] == W(C, 0xFB)) {
            pulses_before_reads.push_back(pulses);
            pulses = 0;
        }
    }
    EXPECT_EQ(pulses_before_reads, (std::vector<int>{4095, 1}));
}

} // namespace
} // namespace jex::testing
