/*
 * Runs the board's port primitives against a scripted bus and compares the full list of port
 * accesses, in order and with their values, to a written-out sequence. The fixture calls
 * board_init and then clears the trace, so a test starts from known shadows and records just its
 * own accesses. The primitives share two shadows, ControlByte and StrobeByte: a latch puts a byte
 * on port A, then pulses one bit of port C low. Plain primitives run from a table; the longer
 * sequences have tests of their own.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/board_config.h"
#include "board/memory_write_mode.h"
#include "board/registers.h"
#include "tests/support/fixtures.h"

namespace jex {
namespace {

using ports::R;
using ports::TraceEntry;
using ports::W;

constexpr std::uint16_t A = 0x390, B = 0x391, C = 0x392, CNTRL = 0x393;

class PrimitivesTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        board_init();
        bus.clear();
    }
    // Compares everything since the last clear, so an extra, missing or reordered access fails; as
    // text, both sequences are readable in the failure.
    void expect_trace(const std::vector<TraceEntry>& expected) {
        EXPECT_EQ(ports::to_string(bus.trace), ports::to_string(expected));
    }
};

struct PrimitiveCase {
    const char* name;
    std::uint8_t control_before;
    std::function<void()> run;
    std::vector<TraceEntry> expected;
    std::uint8_t control_after;
};

void PrintTo(const PrimitiveCase& c, std::ostream* out) { *out << c.name; }

class PrimitiveTraceTest : public PrimitivesTest, public ::testing::WithParamInterface<PrimitiveCase> {};

TEST_P(PrimitiveTraceTest, WritesExactlyItsSequence) {
    const auto& c = GetParam();
    // Set without a port write, so the trace holds just what run does.
    ControlByte = c.control_before;
    c.run();
    expect_trace(c.expected);
    EXPECT_EQ(ControlByte, c.control_after);
    EXPECT_EQ(StrobeByte, 0xFF) << "every strobe returns to the resting shadow";
}

// A latch of the control byte: A, then C4 low and back.
std::vector<TraceEntry> latch(std::uint8_t control) { return {W(A, control), W(C, 0xEF), W(C, 0xFF)}; }

// Bit setters start from 0x00 and bit clearers from 0xFF, so a stray change to another bit shows.
// set_clock_select replaces the low three bits: 0x07 with 9 gives 0x01, as 9 & 7 is 1 and the old
// bits go.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PrimitiveTraceTest,
    ::testing::Values(
        PrimitiveCase{"board_init", 0x5A, board_init, {W(CNTRL, 0x82), W(A, 0x00), W(C, 0xFF)}, 0x00},
        PrimitiveCase{"latch_control", 0x5A, latch_control, latch(0x5A), 0x5A},
        PrimitiveCase{"latch_xd", 0x00, [] { latch_xd(0xA5); }, {W(A, 0xA5), W(C, 0xDF), W(C, 0xFF)}, 0x00},
        PrimitiveCase{"set_stretch", 0x00, set_stretch, latch(0x08), 0x08},
        PrimitiveCase{"clear_stretch", 0xFF, clear_stretch, latch(0xF7), 0xF7},
        PrimitiveCase{"assert_reset", 0xFF, assert_reset, latch(0x7F), 0x7F},
        PrimitiveCase{"release_reset", 0x00, release_reset, latch(0x80), 0x80},
        PrimitiveCase{"enable_write", 0xFF, enable_write, latch(0xDF), 0xDF},
        PrimitiveCase{"disable_write", 0x00, disable_write, latch(0x20), 0x20},
        PrimitiveCase{"set_clock_select", 0xF8, [] { set_clock_select(5); }, latch(0xFD), 0xFD},
        PrimitiveCase{"set_clock_select_low_bits_only", 0x07, [] { set_clock_select(9); }, latch(0x01), 0x01},
        PrimitiveCase{"pulse_self_clock", 0x00, pulse_self_clock, {W(C, 0x7F), W(C, 0xFF)}, 0x00}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PrimitivesTest, SelfClockLowAndHighMoveOnlyC7) {
    self_clock_low();
    EXPECT_EQ(StrobeByte, 0x7F);
    self_clock_high();
    expect_trace({W(C, 0x7F), W(C, 0xFF)});
}

// One write, 0xFB to 0xF7, releases C2 and pulls C3 low. The low byte comes first: 0x34, then
// 0x92, make 0x9234.
TEST_F(PrimitivesTest, ReadAddressSelectsStatusBytesWithNoWriteBetween) {
    bus.script_reads({0x34, 0x92});
    EXPECT_EQ(read_address(), 0x9234);
    expect_trace({W(C, 0xFB), R(B, 0x34), W(C, 0xF7), R(B, 0x92), W(C, 0xFF)});
}

TEST_F(PrimitivesTest, ReadDataRestoresTheShadowBetweenTheBytes) {
    bus.script_reads({0xCD, 0xAB});
    EXPECT_EQ(read_data(), 0xABCD);
    expect_trace({W(C, 0xFE), R(B, 0xCD), W(C, 0xFF), W(C, 0xFD), R(B, 0xAB), W(C, 0xFF)});
}

TEST_F(PrimitivesTest, LoadTriggerLatchesPatternRaisesTrigThenLatchesMask) {
    struct Case {
        std::int16_t duration;
        std::uint8_t stretch_latch;
    };
    for (Case c : {Case{0, 0xC0}, Case{1, 0xC0}, Case{2, 0xC8}, Case{3, 0xC0}}) {
        SCOPED_TRACE(c.duration);
        set_trigger_duration_source(&c.duration);
        // The previous pass leaves TRIG, and for duration 2 also the stretch bit, set in the
        // shadow. Of these durations just 2 adds stretch: 0xC0 | 0x08 is 0xC8.
        ControlByte = 0x80;
        bus.clear();
        load_trigger(0x1A5, 0x20F); // only the low bytes reach the board
        std::vector<TraceEntry> expected = {
            W(A, 0xA5), W(C, 0xDF), W(C, 0xFF), // pattern into XD
            W(A, 0x80), W(C, 0xEF), W(C, 0xFF), // TRIG low on the port
            W(A, 0xC0), W(C, 0xEF), W(C, 0xFF), // TRIG high: the board takes the pattern
            W(A, 0x0F), W(C, 0xDF), W(C, 0xFF), // mask into XD
            W(A, c.stretch_latch), W(C, 0xEF), W(C, 0xFF),
        };
        expect_trace(expected);
        EXPECT_EQ(ControlByte, c.stretch_latch) << "TRIG stays set in the shadow";
    }
}

TEST_F(PrimitivesTest, MemoryWriteModeHoldsBothDataSelectsLow) {
    ControlByte = 0xFF;
    memory_write_mode();
    expect_trace({W(CNTRL, 0x80), W(A, 0x00), W(C, 0xFF), W(A, 0x10), W(C, 0xEF), W(C, 0xFF), W(B, 0x00), W(C, 0xFC)});
    EXPECT_EQ(ControlByte, 0x10);
    EXPECT_EQ(StrobeByte, 0xFC);
    bus.clear();
    // Strobes now rest at 0xFC, not 0xFF, and a pulse must keep C0 and C1 low: C7 gives 0x7C, C4
    // gives 0xEC, both returning to 0xFC.
    pulse_self_clock();
    release_reset();
    expect_trace({W(C, 0x7C), W(C, 0xFC), W(A, 0x90), W(C, 0xEC), W(C, 0xFC)});
}

TEST_F(PrimitivesTest, PortsFollowTheConfiguredSpacing) {
    // The base is read as hex and the spacing is 2, so ports A, B and C move to 0x300, 0x302 and
    // 0x304.
    const char* lines[4] = {"300", "2", "25", "8"};
    apply_config_lines(lines);
    bus.script_reads({0x01, 0x80});
    read_address();
    latch_xd(0x11);
    EXPECT_EQ(ports::to_string(bus.trace),
              ports::to_string({W(0x304, 0xFB), R(0x302, 0x01), W(0x304, 0xF7), R(0x302, 0x80), W(0x304, 0xFF),
                                W(0x300, 0x11), W(0x304, 0xDF), W(0x304, 0xFF)}));
}

} // namespace
} // namespace jex
