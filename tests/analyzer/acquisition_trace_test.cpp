// The acquisition against a scripted bus: the arming sequence, the wait, and where each memory
// word lands for a given final status word.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/analyzer_state.h"
#include "board/registers.h"
#include "console/key_codes.h"
#include "tests/support/fixtures.h"

namespace jex::analyzer {
namespace {

using ports::Access;
using ports::TraceEntry;
using ports::W;

constexpr std::uint16_t A = 0x390, C = 0x392;

std::uint16_t memory_word(int address) { return static_cast<std::uint16_t>(address * 7 + 0x1000); }

class AcquisitionTraceTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        set_start_values();
        set_trigger_duration_source(&state.trigger_clocks);
        update_sample_period();
        board_init();
        bus.clear();
    }
    // Polls answer with `polls`, the final status read with `final_status`, then the read-back
    // gives memory_word(i) at pass i.
    void script(const std::vector<std::uint16_t>& polls, std::uint16_t final_status) {
        for (auto status : polls) bus.script_word(status);
        bus.script_word(final_status);
        for (int i = 0; i < kSampleCount; ++i) {
            bus.script_word(0);
            bus.script_word(memory_word(i));
        }
    }
    std::vector<TraceEntry> writes_before_first_read() const {
        std::vector<TraceEntry> out;
        for (const auto& e : bus.trace) {
            if (e.kind == Access::read) break;
            out.push_back(e);
        }
        return out;
    }
};

std::vector<TraceEntry> latch(std::uint8_t control) { return {W(A, control), W(C, 0xEF), W(C, 0xFF)}; }

TEST_F(AcquisitionTraceTest, ArmsTheBoardInOrder) {
    script({0x0000}, 0x0000);
    acquire(0x000A, 0x00F0, 7);
    std::vector<TraceEntry> expected;
    auto add = [&](std::vector<TraceEntry> part) { expected.insert(expected.end(), part.begin(), part.end()); };
    add(latch(0x00));                               // assert_reset
    add(latch(0x00));                               // clock 0
    add({W(C, 0x7F), W(C, 0xFF)});                  // one SELF pulse
    add({W(A, 0x0A), W(C, 0xDF), W(C, 0xFF)});      // pattern
    add(latch(0x00));                               // TRIG low
    add(latch(0x40));                               // TRIG high
    add({W(A, 0xF0), W(C, 0xDF), W(C, 0xFF)});      // mask
    add(latch(0x40));                               // one clock: STCH clear
    add(latch(0x40));                               // enable_write
    add(latch(0x47));                               // the sample clock
    add(latch(0xC7));                               // release_reset
    add({W(C, 0xFB)});                              // first poll
    EXPECT_EQ(ports::to_string(writes_before_first_read()), ports::to_string(expected));
    EXPECT_EQ(ControlByte, 0xE0) << "left stopped, write disabled, reset released, TRIG set";
    EXPECT_EQ(StrobeByte, 0xFF) << "SELF high";
}

struct Placement {
    std::uint16_t final_status;
    int k;
    int first_valid;
    std::vector<std::pair<int, int>> address_to_index;
    bool esc = false; // the user ends the wait while the board still records
};

std::string placement_name(const Placement& p) {
    char name[40];
    std::snprintf(name, sizeof name, "status%04x%s", p.final_status, p.esc ? "_esc" : "");
    return name;
}
void PrintTo(const Placement& p, std::ostream* out) { *out << placement_name(p); }

class AcquisitionPlacementTest : public AcquisitionTraceTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(AcquisitionPlacementTest, RotatesByTheFinalAddress) {
    const auto& p = GetParam();
    if (p.esc) {
        console.push_key(key::Esc);
        script({0x8000}, p.final_status);
    } else {
        script({0x8000, p.final_status}, p.final_status);
    }
    acquire(0xFF, 0xFF, 7);
    EXPECT_EQ(state.first_valid, p.first_valid);
    EXPECT_EQ(state.last_valid, 8190);
    EXPECT_EQ(state.samples[static_cast<std::size_t>(p.k)], memory_word(0)) << "address 0 lands at k";
    for (auto [address, index] : p.address_to_index)
        EXPECT_EQ(state.samples[static_cast<std::size_t>(index)], memory_word(address)) << address;
    for (int i = 0; i < kSampleCount; ++i)
        ASSERT_EQ(state.samples[static_cast<std::size_t>((i + p.k) & 0x1FFF)], memory_word(i)) << "every entry replaced";
}

INSTANTIATE_TEST_SUITE_P(FinalStatus, AcquisitionPlacementTest,
                         ::testing::Values(Placement{0x6123, 7900, 1, {{0x122, 8190}, {0x123, 8191}, {0x124, 0}}},
                                           Placement{0x5000, 4095, 4095, {{0, 4095}, {4095, 8190}, {4096, 8191}}},
                                           Placement{0x8000, 8191, 8191, {{0, 8191}, {1, 0}}, true}),
                         [](const auto& test) { return placement_name(test.param); });

TEST_F(AcquisitionTraceTest, PrintsTriggeredOnEveryTriggeredPassAndScrolls) {
    std::vector<std::uint16_t> polls(30, 0xC000);
    polls.insert(polls.begin(), {0x8000, 0x8000});
    polls.push_back(0x4000);
    script(polls, 0x4000);
    acquire(0x00FF, 0x00FF, 7);
    std::string text = console.text();
    EXPECT_EQ(console.line(0), "TRIGGERED") << "31 lines of output scrolled the screen";
    EXPECT_EQ(console.line(22), "TRIGGERED");
    EXPECT_EQ(console.line(23), "ACQUISITION COMPLETE LOADING DATA");
}

TEST_F(AcquisitionTraceTest, FirstLineCarriesTheMenuTextsAndEscEndsTheWait) {
    bus.fallback = 0x80; // a board that never stops: status 0x8080 for ever
    console.push_keys({key::from_char('a'), key::F1, key::Esc});
    // Keys are only looked at while waiting; the first two are dropped, Esc ends it.
    acquire(0x00A5, 0x0000, 3);
    EXPECT_EQ(console.keys_left(), 0u);
    // The screen scrolled only if something printed TRIGGERED; 0x80 has bit 14 clear.
    EXPECT_EQ(console.line(0), "");
    EXPECT_EQ(console.line(1), "ACQUIRING DATA with TRIGGER - 1010 0101  and CLOCK -   1.25 Mhz  0.800 uSec");
    EXPECT_EQ(console.line(2), "ACQUISITION COMPLETE LOADING DATA");
    EXPECT_EQ(state.first_valid, 8191 - 0x80);
}

} // namespace
} // namespace jex::analyzer
