// Test-only faults, reduced to the masks the board logic applies on its data paths.
#include "platform/simboard/board_state.h"

namespace jex::simboard {
namespace {

bool in_range(int bit, int last) { return bit >= 0 && bit <= last; }

template <typename Word>
void stick(Word& and_mask, Word& or_mask, int bit, bool high) {
    const auto m = static_cast<Word>(1u << bit);
    if (high)
        or_mask = static_cast<Word>(or_mask | m);
    else
        and_mask = static_cast<Word>(and_mask & ~m);
}

void short_bits(FaultMasks& f, int a, int b) {
    const auto both = static_cast<std::uint16_t>(1u << a | 1u << b);
    f.shorts[a] = static_cast<std::uint16_t>(f.shorts[a] | both);
    f.shorts[b] = static_cast<std::uint16_t>(f.shorts[b] | both);
    f.any_short = true;
}

} // namespace

void add_fault(FaultMasks& f, const Fault& fault) {
    const int bit = fault.bit;
    switch (fault.kind) {
    case FaultKind::none:
        break;
    case FaultKind::address_bit_stuck_low:
    case FaultKind::address_bit_stuck_high:
        if (in_range(bit, 13))
            stick(f.count_and, f.count_or, bit, fault.kind == FaultKind::address_bit_stuck_high);
        break;
    case FaultKind::data_bit_stuck_low:
    case FaultKind::data_bit_stuck_high:
        if (in_range(bit, 15))
            stick(f.data_and, f.data_or, bit, fault.kind == FaultKind::data_bit_stuck_high);
        break;
    case FaultKind::data_bits_shorted:
        if (in_range(bit, 15) && in_range(fault.bit2, 15) && bit != fault.bit2)
            short_bits(f, bit, fault.bit2);
        break;
    case FaultKind::memory_address_line_stuck_low:
    case FaultKind::memory_address_line_stuck_high:
        if (in_range(bit, 12))
            stick(f.memory_address_and, f.memory_address_or, bit,
                  fault.kind == FaultKind::memory_address_line_stuck_high);
        break;
    case FaultKind::divider_stage_stuck:
        if (in_range(bit, 4))
            f.divider_pass = static_cast<std::uint8_t>(f.divider_pass | 1u << bit);
        break;
    case FaultKind::trigger_bit_stuck_low:
    case FaultKind::trigger_bit_stuck_high:
        if (in_range(bit, 7))
            stick(f.trigger_and, f.trigger_or, bit, fault.kind == FaultKind::trigger_bit_stuck_high);
        break;
    case FaultKind::never_stops:
        f.never_stops = true;
        break;
    case FaultKind::reset_keeps_count:
        f.reset_keeps_count = true;
        break;
    }
}

} // namespace jex::simboard
