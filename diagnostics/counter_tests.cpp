// The reset, address counting and clocks tests: the status word's count after reset and clocks.
#include <array>

#include "board/registers.h"
#include "console/console.h"
#include "diagnostics/self_tests.h"
#include "board/port_bus.h"

namespace jex::diagnostics {
namespace {
// Oscillator divided by 2, 4, 8, 16, 32: each count should be half the one before.
constexpr std::array<std::int16_t, 5> kDividedClocks = {
    clock_code::DIV2, clock_code::DIV4, clock_code::DIV8, clock_code::DIV16, clock_code::DIV32};

// The count after 0..8192 SELF clocks, up to 0x2000 without wrapping.
constexpr int kLastCount = 8192;
} // namespace

void reset_test() {
    set_clock_select(clock_code::STOPPED);
    assert_reset();
    pulse_self_clock();
    release_reset();
    print_formatted("RESET TEST %04x this should read 8000 - press any key\n", read_address());
}

void address_count_test() {
    restart_board();
    for (int i = 0; i <= kLastCount; ++i) {
        std::uint16_t v = read_address();
        if ((v & status::COUNT) != i) print_formatted("ADDRESS COUNT TEST ERROR expected %04x actual %04x\n", i, v);
        pulse_self_clock();
    }
    print_formatted("ADDRESS TEST COMPLETE - press any key\n");
}

void clocks_test() {
    for (std::int16_t code : kDividedClocks) {
        set_clock_select(code);
        assert_reset();
        // An interrupt handler inside the window would lengthen it for one code only.
        disable_interrupts();
        release_reset();
        set_clock_select(clock_code::STOPPED);
        enable_interrupts();
        print_formatted("%d\n", read_address() & status::COUNT);
    }
    print_formatted("each of the above values should be half the previous - press any key\n");
}

} // namespace jex::diagnostics
