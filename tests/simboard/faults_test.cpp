// Each injected fault makes the board fail the check meant to find it, and a healthy board
// passes every check.
#include <vector>

#include <gtest/gtest.h>

#include "board/board_config.h"
#include "board/memory_write_mode.h"
#include "board/registers.h"
#include "board/port_bus.h"
#include "platform/simboard/simboard.h"
#include "tests/simboard/sequences.h"

namespace jex::testing {
namespace {

using simboard::Fault;
using simboard::FaultKind;

std::uint8_t low_byte(int i) { return static_cast<std::uint8_t>(i & 0xFF); }
std::uint8_t block_of_32(int i) { return static_cast<std::uint8_t>(i >> 5); }

// The checks, each counting what the matching self-test would report.
int address_count_errors() {
    restart_board();
    int errors = 0;
    for (int i = 0; i <= 8192; ++i) {
        errors += (read_address() & 0x3FFF) != i;
        pulse_self_clock();
    }
    return errors;
}

int memory_errors() {
    int errors = 0;
    for (auto byte_at : {low_byte, block_of_32}) {
        fill_memory(8192, byte_at);
        restart_board();
        for (int i = 0; i < 8192; ++i) {
            self_clock_low();
            errors += read_data() != byte_at(i) * 0x0101;
            self_clock_high();
        }
    }
    return errors;
}

// Ratios alone miss a first stage that passes its input through (every value doubles), so the
// first value is judged too: three bus cycles at oscillator / 2.
int clocks_errors() {
    int last = clocks_window_count(7);
    const int expected = static_cast<int>(3.0 * board_config.oscillator_mhz / 2.0);
    int errors = last < expected * 9 / 10 || last > expected * 11 / 10;
    for (int code = 6; code >= 3; --code) {
        const int now = clocks_window_count(static_cast<std::int16_t>(code));
        errors += now < last / 2 - 1 || now > last / 2 + 1;
        last = now;
    }
    return errors;
}

int trigger_errors() {
    fill_memory(513, low_byte);
    int errors = 0;
    for (int p = 0; p < 256; ++p) {
        disable_write();
        reset_sequence();
        clear_stretch();
        load_trigger(static_cast<std::uint16_t>(p), 0x00);
        const TriggerResult r = clock_until_trigger();
        errors += (r.data & 0xFF) != (r.count & 0xFF) || (r.status & 0x0FFF) > 261;
    }
    for (int i = 0; i < 4098; ++i)
        pulse_self_clock();
    return errors + ((read_address() & 0x8000) != 0);
}

int reset_errors() {
    reset_sequence();
    for (int i = 0; i < 10; ++i)
        pulse_self_clock();
    reset_sequence();
    return read_address() != 0x8000;
}

enum Check { address_count, memory, clocks, trigger, reset, check_count };
const char* const kCheckNames[] = {"address count", "memory", "clocks", "trigger", "reset"};

std::vector<int> run_checks() {
    return {address_count_errors(), memory_errors(), clocks_errors(), trigger_errors(), reset_errors()};
}

struct FaultCase {
    Fault fault;
    Check found_by;
};

const FaultCase kFaults[] = {
    {{FaultKind::address_bit_stuck_low, 0}, address_count},
    {{FaultKind::address_bit_stuck_low, 13}, address_count},
    {{FaultKind::address_bit_stuck_high, 6}, address_count},
    {{FaultKind::address_bit_stuck_high, 13}, address_count},
    {{FaultKind::data_bit_stuck_low, 0}, memory},
    {{FaultKind::data_bit_stuck_low, 15}, memory},
    {{FaultKind::data_bit_stuck_high, 9}, memory},
    {{FaultKind::data_bits_shorted, 3, 4}, memory},
    {{FaultKind::data_bits_shorted, 7, 8}, memory},
    {{FaultKind::memory_address_line_stuck_low, 0}, memory},
    {{FaultKind::memory_address_line_stuck_low, 12}, memory},
    {{FaultKind::memory_address_line_stuck_high, 7}, memory},
    {{FaultKind::divider_stage_stuck, 0}, clocks},
    {{FaultKind::divider_stage_stuck, 4}, clocks},
    {{FaultKind::trigger_bit_stuck_low, 0}, trigger},
    {{FaultKind::trigger_bit_stuck_high, 7}, trigger},
    {{FaultKind::never_stops}, trigger},
    {{FaultKind::reset_keeps_count}, reset},
};

using SimBoardFaults = SimBoardTest;

TEST_F(SimBoardFaults, HealthyBoardPassesEveryCheck) {
    for (int channels : {16, 8}) {
        start(40.0f, channels);
        const std::vector<int> errors = run_checks();
        for (int c = 0; c < check_count; ++c) {
            // The memory check compares whole words; with 8 channels the high byte is not fitted.
            if (channels == 8 && c == memory)
                continue;
            EXPECT_EQ(errors[static_cast<std::size_t>(c)], 0) << kCheckNames[c] << ", " << channels << " channels";
        }
    }
}

TEST_F(SimBoardFaults, EachFaultIsFoundByItsCheck) {
    for (const FaultCase& c : kFaults) {
        SCOPED_TRACE(::testing::Message() << "fault " << static_cast<int>(c.fault.kind) << " bit " << c.fault.bit);
        auto& sim = start();
        sim.inject(c.fault);
        EXPECT_GT(run_checks()[static_cast<std::size_t>(c.found_by)], 0) << kCheckNames[c.found_by];
    }
}

TEST_F(SimBoardFaults, FaultsCombineAndClearAndOutOfRangeBitsAreIgnored) {
    auto& sim = start();
    sim.inject({FaultKind::never_stops});
    sim.inject({FaultKind::reset_keeps_count});
    std::vector<int> errors = run_checks();
    EXPECT_GT(errors[trigger], 0);
    EXPECT_GT(errors[reset], 0);
    sim.clear_faults();
    for (int e : run_checks())
        EXPECT_EQ(e, 0);
    for (const Fault& f : {Fault{FaultKind::address_bit_stuck_low, 14}, Fault{FaultKind::data_bit_stuck_high, -1},
                           Fault{FaultKind::memory_address_line_stuck_high, 13}, Fault{FaultKind::divider_stage_stuck, 5},
                           Fault{FaultKind::trigger_bit_stuck_low, 8}, Fault{FaultKind::data_bits_shorted, 3, 3},
                           Fault{FaultKind::none}})
        sim.inject(f);
    for (int e : run_checks())
        EXPECT_EQ(e, 0);
}

// The symptoms themselves, where the name promises a particular one.
TEST_F(SimBoardFaults, SymptomsMatchTheFaultNames) {
    auto& sim = start();
    sim.inject({FaultKind::data_bit_stuck_high, 3});
    sim.inject({FaultKind::data_bits_shorted, 8, 15});
    fill_memory(4, [](int i) { return static_cast<std::uint8_t>(i == 1 ? 0x80 : 0x00); });
    EXPECT_EQ(sim.memory_word(0), 0x0008);
    EXPECT_EQ(sim.memory_word(1), 0x0088) << "bit 15 (1) AND bit 8 (0) reads 0 on both lines";
    sim.clear_faults();

    sim.inject({FaultKind::memory_address_line_stuck_high, 2});
    fill_memory(8, low_byte);
    for (int a = 0; a < 8; ++a)
        EXPECT_EQ(sim.memory_word(a), (a | 4) * 0x0101) << "address " << a << " is cell " << (a | 4);
    sim.clear_faults();

    sim.inject({FaultKind::address_bit_stuck_high, 13});
    reset_sequence();
    EXPECT_EQ(read_address(), 0xA000);
    sim.clear_faults();

    // Stage 1 passing through: /4 reads like /2, and every later output is one halving short.
    sim.inject({FaultKind::divider_stage_stuck, 1});
    EXPECT_EQ(clocks_window_count(7), 60);
    EXPECT_EQ(clocks_window_count(6), 60);
    EXPECT_EQ(clocks_window_count(5), 30);
}

} // namespace
} // namespace jex::testing
