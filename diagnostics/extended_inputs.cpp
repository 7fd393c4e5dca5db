// The input channels and the external clock input, driven through the loopback plug: port A's
// lines feed channels 0..7 and, in the other order, 15..8 (so the two halves differ and a fault
// that mixes them shows), SELF feeds the external clock input. Port A carries
// a byte to the board only when C4 or C5 is pulsed, so between latches it is free to drive the
// inputs; the board records them with SELF as the clock, and reads them back as any capture.
// Without the plug the inputs see whatever the probes hold, and the lines fail.
#include <array>

#include "board/board_config.h"
#include "board/port_bus.h"
#include "board/registers.h"
#include "console/console.h"
#include "diagnostics/extended_parts.h"
#include "diagnostics/self_tests.h"

namespace jex::diagnostics {
namespace {

// Walking one, walking zero, both levels and both checkerboards: every channel at each level,
// with each of its neighbours at the other.
constexpr std::array<std::uint8_t, 20> kPatterns = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFE, 0xFD,
                                                   0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F, 0x00, 0xFF, 0x55, 0xAA};
constexpr int kExternalPulses = 1000;
constexpr std::uint64_t kRestNs = 1'000'000;

int fitted_channels() { return board_config.channel_count == 8 ? 8 : 16; }

void record_patterns() {
    set_clock_select(clock_code::STOPPED);
    assert_reset();
    pulse_self_clock();
    load_trigger(0x00, 0xFF);
    enable_write();
    release_reset();
    for (std::uint8_t p : kPatterns) {
        port_out(board_ports.port_a, p);
        pulse_self_clock();
    }
    disable_write();
}

// What the plug puts on the sixteen channels for a byte on port A.
unsigned plugged_word(std::uint8_t p) {
    unsigned high = 0;
    for (int bit = 0; bit < 8; ++bit) high |= (p >> bit & 1u) << (7 - bit);
    return high << 8 | p;
}

// The channels that read back wrong at least once.
unsigned wrong_channels() {
    const unsigned fitted = fitted_channels() == 8 ? 0x00FFu : 0xFFFFu;
    unsigned wrong = 0;
    restart_board();
    for (std::uint8_t p : kPatterns) {
        self_clock_low();
        const std::uint16_t v = read_data();
        self_clock_high();
        wrong |= (v ^ plugged_word(p)) & fitted;
    }
    return wrong;
}

} // namespace

Verdict input_channels() {
    if (esc_pressed()) return Verdict::stopped;
    record_patterns();
    const unsigned wrong = wrong_channels();
    if (wrong == 0) {
        print_formatted("%zu patterns from port A: no errors on channels 0-%d\n", kPatterns.size(), fitted_channels() - 1);
        return Verdict::pass;
    }
    print_formatted("wrong on channels");
    for (int ch = 0; ch < fitted_channels(); ++ch)
        if ((wrong >> ch & 1u) != 0) print_formatted(" %d", ch);
    print_formatted("\n");
    return Verdict::fail;
}

// SELF pulses through the plug must be counted one for one on the external clock, and nothing
// may be counted while SELF rests.
Verdict external_clock() {
    if (esc_pressed()) return Verdict::stopped;
    restart_board();
    set_clock_select(clock_code::EXTERNAL);
    const int at_start = read_address() & status::COUNT;
    for (int i = 0; i < kExternalPulses; ++i) pulse_self_clock();
    const int counted = (read_address() & status::COUNT) - at_start;
    bus_idle(kRestNs);
    const int resting = (read_address() & status::COUNT) - at_start - counted;
    set_clock_select(clock_code::STOPPED);
    if (counted == kExternalPulses && resting == 0) {
        print_formatted("%d SELF pulses counted %d, none while SELF rests\n", kExternalPulses, counted);
        return Verdict::pass;
    }
    if (resting == 0) {
        print_formatted("%d SELF pulses counted %d\n", kExternalPulses, counted);
    } else {
        print_formatted("%d SELF pulses counted %d, %d more while SELF rests\n", kExternalPulses, counted, resting);
    }
    return Verdict::fail;
}

} // namespace jex::diagnostics
