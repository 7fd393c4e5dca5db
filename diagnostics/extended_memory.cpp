// The sample memory in thirteen passes, each a write sweep and a read sweep of all 8192 words.
//
// The board's interface moves through the memory one way only: a reset puts the count at 0 and
// each clock moves it up by one, writing in memory-write mode, reading in run mode. A March
// element reads and then writes each word before the count moves on; here that would need the
// 8255 switched between the two modes at every word, and a real 8255 clears its outputs on a
// mode word, which strobes C4 and resets the board. So the passes find the same faults another
// way. With WR* off in memory-write mode a clock moves the count without writing, so a write
// sweep can leave every other word alone:
//   1     all words 00, read back: every cell stuck at 1;
//   2-9   the even words, then the odd ones, rewritten to ff, to 00, and again in the other
//         order, each followed by a read of all words: every cell goes up and down with its
//         neighbours (the other half) holding still at either level, so a write to one word
//         that disturbs the word above it or below it is read before anything rewrites that
//         word, and every pair of levels a word and its neighbours can hold is read once
//         (stuck cells, cells that do not change, coupled and unreachable cells);
//   10-11 a checkerboard (55 and aa by turns) and its inverse: every data line against its
//         neighbours in the word, and against the same line at the next address;
//   12-13 the low byte of the address, then its bits 5..12: two words that share a cell, by
//         a stuck, bridged or open address line, read back each other's address.
#include <array>

#include "board/board_config.h"
#include "board/memory_write_mode.h"
#include "board/port_bus.h"
#include "board/registers.h"
#include "console/console.h"
#include "diagnostics/extended_parts.h"
#include "diagnostics/self_tests.h"

namespace jex::diagnostics {
namespace {

constexpr int kWords = 8192;
constexpr int kEscCheckEvery = 512;  // words between looks at the keyboard

enum class Words : std::uint8_t { all, even, odd };
enum class Fill : std::uint8_t { zeros, ones, checkerboard, inverse_checkerboard, address_low, address_high };

struct Pass {
    Words words;
    Fill fill;
};

constexpr std::array<Pass, 13> kPasses = {{
    {Words::all, Fill::zeros},
    {Words::even, Fill::ones},
    {Words::odd, Fill::ones},
    {Words::even, Fill::zeros},
    {Words::odd, Fill::zeros},
    {Words::odd, Fill::ones},
    {Words::even, Fill::ones},
    {Words::odd, Fill::zeros},
    {Words::even, Fill::zeros},
    {Words::all, Fill::checkerboard},
    {Words::all, Fill::inverse_checkerboard},
    {Words::all, Fill::address_low},
    {Words::all, Fill::address_high},
}};

// What each word should hold: the byte written last, in both halves.
std::array<std::uint8_t, kWords> expected;

std::uint8_t fill_byte(Fill fill, int address) {
    const bool odd = (address & 1) != 0;
    switch (fill) {
    case Fill::zeros: return 0x00;
    case Fill::ones: return 0xFF;
    case Fill::checkerboard: return odd ? 0xAA : 0x55;
    case Fill::inverse_checkerboard: return odd ? 0x55 : 0xAA;
    case Fill::address_low: return static_cast<std::uint8_t>(address & 0xFF);
    case Fill::address_high: return static_cast<std::uint8_t>(address >> 5);
    }
    return 0;
}

bool chosen(Words words, int address) {
    return words == Words::all || ((address & 1) != 0) == (words == Words::odd);
}

struct Errors {
    long count = 0;
    int pass = 0;  // the first error's
    int address = 0;
    unsigned expected = 0, actual = 0;
};

// False when Esc stopped it. A word left out is clocked past with WR* off.
bool write_sweep(const Pass& pass) {
    memory_write_mode();
    restart_board();
    for (int a = 0; a < kWords; ++a) {
        if (a % kEscCheckEvery == 0 && esc_pressed()) return false;
        if (!chosen(pass.words, a)) {
            if ((ControlByte & control::WR_N) == 0) disable_write();
            pulse_self_clock();
            continue;
        }
        if ((ControlByte & control::WR_N) != 0) enable_write();
        expected[static_cast<std::size_t>(a)] = fill_byte(pass.fill, a);
        port_out(board_ports.port_b, expected[static_cast<std::size_t>(a)]);
        pulse_self_clock();
    }
    board_init();
    return true;
}

void check_word(int pass, int address, std::uint16_t v, Errors& errors) {
    const std::uint8_t b = expected[static_cast<std::size_t>(address)];
    const bool eight = board_config.channel_count == 8;
    const unsigned want = eight ? b : b * 0x0101u;
    const unsigned got = eight ? (v & 0xFFu) : v;
    if (got == want) return;
    if (errors.count++ == 0) errors = {1, pass, address, want, got};
}

bool read_sweep(int pass, Errors& errors) {
    disable_write();
    restart_board();
    for (int a = 0; a < kWords; ++a) {
        if (a % kEscCheckEvery == 0 && esc_pressed()) return false;
        self_clock_low();
        const std::uint16_t v = read_data();
        self_clock_high();
        check_word(pass, a, v, errors);
    }
    return true;
}

} // namespace

Verdict memory_sweeps() {
    Errors errors;
    for (std::size_t i = 0; i < kPasses.size(); ++i) {
        const int pass = static_cast<int>(i) + 1;
        if (!write_sweep(kPasses[i]) || !read_sweep(pass, errors)) return Verdict::stopped;
    }
    if (errors.count == 0) {
        print_formatted("%zu passes over %d words%s: no errors\n", kPasses.size(), kWords,
                        board_config.channel_count == 8 ? "" : ", both bytes");
        return Verdict::pass;
    }
    print_formatted("%ld error%s, first addr %04x expected %04x actual %04x pass %d\n", errors.count,
                    errors.count == 1 ? "" : "s", errors.address, errors.expected, errors.actual, errors.pass);
    return Verdict::fail;
}

} // namespace jex::diagnostics
