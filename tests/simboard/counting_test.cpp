// Reset, the address count and the memory-write path, through the register primitives.
#include <gtest/gtest.h>

#include "board/board_config.h"
#include "board/memory_write_mode.h"
#include "board/registers.h"
#include "board/port_bus.h"
#include "tests/simboard/sequences.h"

namespace jex::testing {
namespace {

using SimBoardCounting = SimBoardTest;

// 8000 is the recording bit with a count of zero and no trigger bit, the state from which an
// acquisition starts.
TEST_F(SimBoardCounting, ResetSequenceReadsRecordingAtZeroEvenAfterATriggeredRun) {
    auto& sim = start();
    reset_sequence();
    EXPECT_EQ(read_address(), 0x8000);
    // Trigger and run a while, then reset again: nothing of the run survives.
    load_trigger(0x00, 0xFF);
    // With every data bit masked the trigger fires at once, and 5000 pulses outlast the 4096
    // clocks recorded after it. The board has therefore stopped by itself before the second reset.
    for (int i = 0; i < 5000; ++i)
        pulse_self_clock();
    ASSERT_EQ(sim.status_word() & 0xC000, 0x4000);
    reset_sequence();
    EXPECT_EQ(read_address(), 0x8000);
}

TEST_F(SimBoardCounting, SelfPulsesCountToTwoThousandHexAndBit13Sticks) {
    start();
    restart_board();
    for (int i = 0; i <= 8192; ++i) {
        const std::uint16_t v = read_address();
        // The mask drops the two status bits and keeps the 13-bit address with the sticky bit 13
        // above it.
        ASSERT_EQ(v & 0x3FFF, i) << "after " << i << " pulses";
        pulse_self_clock();
    }
    // The loop above read before each pulse and so gave 8193 of them, leaving address 1 with bit
    // 13 set. Another 8190 bring the address to 8191, the last one before it wraps.
    for (int i = 0; i < 8190; ++i)
        pulse_self_clock();
    EXPECT_EQ(read_address() & 0x3FFF, 0x2000 | 8191);
    pulse_self_clock();
    EXPECT_EQ(read_address() & 0x3FFF, 0x2000) << "the address wraps, bit 13 stays";
}

TEST_F(SimBoardCounting, ClockCodeZeroWithoutSelfStandsStill) {
    auto& sim = start();
    reset_sequence();
    // The reads let simulated time pass, five bus cycles each, so a clock that was still running
    // would show in the count.
    for (int i = 0; i < 1000; ++i)
        read_address();
    EXPECT_EQ(sim.status_word(), 0x8000);
    // SELF does nothing while the oscillator is selected.
    set_clock_select(7);
    assert_reset();
    pulse_self_clock();
    EXPECT_EQ(sim.status_word(), 0x8000);
}

std::uint8_t low_byte(int i) { return static_cast<std::uint8_t>(i & 0xFF); }
// The two patterns cover all 13 address bits between them: low_byte follows bits 0 to 7 and
// repeats every 256 addresses, block_of_32 follows bits 5 to 12. An address line that is stuck or
// swapped spoils at least one of them.
std::uint8_t block_of_32(int i) { return static_cast<std::uint8_t>(i >> 5); }

struct FillCase {
    int channels;
    std::uint8_t (*byte_at)(int);
    // An 8-channel board has no upper half, and its high byte reads FF. Address 0x25 under
    // low_byte reads 2525 with 16 channels and FF25 with 8.
    std::uint16_t high_for(std::uint8_t b) const { return channels == 8 ? 0xFF : b; }
};

TEST_F(SimBoardCounting, MemoryWriteFillReadsBackInBothHalves) {
    const FillCase cases[] = {{16, low_byte}, {16, block_of_32}, {8, low_byte}, {8, block_of_32}};
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.channels);
        start(40.0f, c.channels);
        fill_memory(8192, c.byte_at);
        restart_board();
        int errors = 0;
        for (int i = 0; i < 8192; ++i) {
            // The word is read while SELF is low; raising SELF again completes the pulse that
            // moves on to the next address.
            self_clock_low();
            const std::uint16_t v = read_data();
            self_clock_high();
            const std::uint8_t b = c.byte_at(i);
            // The error count rises on each mismatch, but only the first four are printed, so a
            // dead board does not flood the log.
            if (v != (c.high_for(b) << 8 | b) && ++errors < 5)
                ADD_FAILURE() << "address " << i << " read " << std::hex << v;
        }
        EXPECT_EQ(errors, 0);
    }
}

TEST_F(SimBoardCounting, BoardInitLatchesNothingAndKeepsTheControlRegister) {
    auto& sim = start();
    reset_sequence();
    set_clock_select(5);
    memory_write_mode();
    ASSERT_EQ(sim.control_register(), 0x10);
    // The clock code sits in the low bits beside the 10 left by memory_write_mode, which makes 13.
    // Choosing a new code first makes the value differ from the one checked above.
    set_clock_select(3);
    board_init();
    EXPECT_EQ(sim.control_register(), 0x13) << "board_init must not strobe C4";
    EXPECT_EQ(sim.port_c(), 0xFF);
}

TEST_F(SimBoardCounting, ForeignAddressesAndOutputPorts) {
    auto& sim = start();
    reset_sequence();
    const std::uint16_t before = sim.status_word();
    const std::uint8_t control = sim.control_register();
    // 038F and 0394 lie directly beside the board's four ports, so a decoder that is off by one
    // would answer there or let the write of 00 disturb a latch.
    for (std::uint16_t address : {0x000, 0x38F, 0x394, 0x3F8, 0xFFFF}) {
        port_out(address, 0x00);
        EXPECT_EQ(port_in(address), 0xFF) << address;
    }
    EXPECT_EQ(sim.control_register(), control);
    EXPECT_EQ(sim.status_word(), before);
    // Output ports read back their latches; port B is the board's in run mode.
    port_out(board_ports.port_a, 0x5A);
    EXPECT_EQ(port_in(board_ports.port_a), 0x5A);
    EXPECT_EQ(port_in(board_ports.port_c), 0xFF);
    EXPECT_EQ(port_in(board_ports.port_b), 0xFF) << "no select low";
    memory_write_mode();
    port_out(board_ports.port_b, 0x3C);
    EXPECT_EQ(port_in(board_ports.port_b), 0x3C);
    EXPECT_EQ(port_in(board_ports.port_c), 0xFC);
}

TEST_F(SimBoardCounting, EveryAccessIsOneMicrosecond) {
    auto& sim = start();
    const std::uint64_t t0 = sim.elapsed_ns();
    read_address();  // five accesses
    self_clock_low();
    EXPECT_EQ(sim.elapsed_ns() - t0, 6000u);
}

} // namespace
} // namespace jex::testing

namespace jex::testing {
namespace {

// An idle wait is simulated time passing at once: the clocks run on as they do while the PC
// polls, but no port is touched.
TEST_F(SimBoardCounting, IdleLetsTheClocksRunWithoutABusCycle) {
    auto& sim = start();
    // Reset is held while the trigger and clock are set up, so that counting starts from zero at
    // the release.
    assert_reset();
    enable_write();
    load_trigger(0xFF, 0xFF);  // every sample matches: recording stops 4096 clocks in
    set_clock_select(clock_code::DIV32);
    release_reset();
    const std::uint64_t t0 = bus_time_ns();
    EXPECT_EQ(t0, sim.elapsed_ns());
    bus_idle(1'000'000);  // 1 ms: 1250 clocks at 1.25 MHz
    EXPECT_EQ(bus_time_ns() - t0, 1'000'000u);
    // status_word looks at the board without a bus cycle. A read_address here would add 5
    // microseconds and about six clocks to the count checked next.
    EXPECT_NE(sim.status_word() & status::RECORDING, 0);
    EXPECT_NEAR(sim.status_word() & status::COUNT, 1250, 2);
    // The 4096 clocks take about 3.3 ms at 1.25 MHz: the board is still recording after 1 ms and
    // has long stopped after 11 ms.
    bus_idle(10'000'000);
    EXPECT_EQ(read_address() & (status::RECORDING | status::TRIGGERED), status::TRIGGERED) << "stopped by itself";
}

} // namespace
} // namespace jex::testing
