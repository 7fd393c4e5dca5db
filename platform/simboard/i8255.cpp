/*
 * Works out port line levels from the latches and the stored mode byte on each call, so a mode
 * change shows at once and leaves the latches alone.
 */
#include "platform/simboard/i8255.h"

namespace jex::simboard::i8255 {

bool a_is_output(const Ppi& ppi) { return (ppi.mode & A_INPUT) == A_OUTPUT; }
bool b_is_output(const Ppi& ppi) { return (ppi.mode & B_INPUT) == B_OUTPUT; }

std::uint8_t c_output_lines(const Ppi& ppi) {
    std::uint8_t lines = 0;
    if ((ppi.mode & C_LOW_INPUT) == C_LOW_OUTPUT)
        lines |= 0x0F;
    if ((ppi.mode & C_HIGH_INPUT) == C_HIGH_OUTPUT)
        lines |= 0xF0;
    return lines;
}

std::uint8_t lines_a(const Ppi& ppi) { return a_is_output(ppi) ? ppi.latch_a : FLOATING; }
std::uint8_t lines_b(const Ppi& ppi) { return b_is_output(ppi) ? ppi.latch_b : FLOATING; }

std::uint8_t lines_c(const Ppi& ppi) {
    const std::uint8_t driven = c_output_lines(ppi);
    // The halves of port C switch separately: latch 0x35 with only the low half driven gives 0xF5.
    return static_cast<std::uint8_t>((ppi.latch_c & driven) | (FLOATING & ~driven));
}

void write_control(Ppi& ppi, std::uint8_t value) {
    if ((value & MODE_SET) == MODE_SET) {
        ppi.mode = value;
        return;
    }
    // For 0x0D the bit number is 0x0C >> 1 = 6, so the mask is 0x40 and C6 is set.
    const auto bit = static_cast<std::uint8_t>(1u << ((value & BSR_BIT) >> 1));
    if ((value & BSR_VALUE) == BSR_VALUE)
        ppi.latch_c = static_cast<std::uint8_t>(ppi.latch_c | bit);
    else
        ppi.latch_c = static_cast<std::uint8_t>(ppi.latch_c & ~bit);
}

std::uint8_t read_a(const Ppi& ppi) { return lines_a(ppi); }
std::uint8_t read_c(const Ppi& ppi) { return lines_c(ppi); }

} // namespace jex::simboard::i8255
