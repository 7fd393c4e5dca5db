// Sample memory test: fill all 8192 words through port B in memory-write mode, read them back
// with SELF in run mode, twice with different patterns.
#include "board/board_config.h"
#include "board/memory_write_mode.h"
#include "board/registers.h"
#include "console/console.h"
#include "diagnostics/self_tests.h"
#include "board/port_bus.h"

namespace jex::diagnostics {
namespace {
constexpr int kMemoryWords = 8192;

// Pass 1 catches data lines (every byte value on neighbouring addresses); pass 2 changes only
// every 32 addresses, so a stuck or shorted upper address line reads back a wrong block.
std::uint8_t pass_byte(int pass, int address) {
    return static_cast<std::uint8_t>(pass == 1 ? (address & 0xFF) : (address >> 5));
}

void write_pass(int pass) {
    memory_write_mode();
    restart_board();
    for (int i = 0; i < kMemoryWords; ++i) {
        port_out(board_ports.port_b, pass_byte(pass, i));
        pulse_self_clock();
    }
    board_init();
}

void check_word(int address, std::uint8_t b, std::uint16_t v) {
    if (board_config.channel_count == 8) {
        if ((v & 0xFF) != b) print_formatted("ERROR addr %04x  expected %04x actual %04x\n", address, b, v & 0xFF);
        return;
    }
    unsigned expected = b * 0x0101u;
    if (v != expected) print_formatted("ERROR addr %04x  expected %04x actual %04x\n", address, expected, v);
}

void read_pass(int pass) {
    disable_write();
    restart_board();
    for (int i = 0; i < kMemoryWords; ++i) {
        self_clock_low();
        std::uint16_t v = read_data();
        self_clock_high();
        check_word(i, pass_byte(pass, i), v);
    }
}
} // namespace

void memory_test() {
    write_pass(1);
    read_pass(1);
    print_formatted("pass 1 complete\n");
    write_pass(2);
    read_pass(2);
    print_formatted("memory test complete - press any key\n");
}

} // namespace jex::diagnostics
