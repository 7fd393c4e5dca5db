// Test-only faults, reduced to the masks the board logic applies on its paths.
#include <array>

#include "platform/simboard/board_state.h"

namespace jex::simboard {
namespace {

// What each kind needs: its index range, whether it has a level, and a second index range
// (a pair of lines) if any. A range of {0, -1} means the kind takes no index.
struct KindShape {
    int first, last;
    bool has_level;
    int last2;  // -1: no second index
};

constexpr std::array<KindShape, static_cast<std::size_t>(FaultKind::kind_count)> kShapes = {{
    {0, -1, false, -1},   // none
    {0, 7, true, -1},     // port_a_pin_stuck
    {0, 7, true, -1},     // port_b_pin_stuck
    {0, 7, true, -1},     // port_c_pin_stuck
    {0, 7, true, -1},     // control_bit_stuck
    {0, 7, true, -1},     // xd_bit_stuck
    {0, 7, true, -1},     // pattern_bit_stuck
    {0, 7, true, -1},     // comparator_input_stuck
    {0, -1, true, -1},    // comparator_output_stuck
    {0, 12, true, -1},    // stop_counter_bit_stuck
    {0, 2, true, -1},     // warmup_counter_bit_stuck
    {13, 15, true, -1},   // status_bit_stuck
    {0, -1, false, -1},   // wrap_not_sticky
    {0, -1, false, -1},   // oscillator_dead
    {0, 4, false, -1},    // divider_stage_dead
    {0, 12, true, -1},    // count_bit_stuck
    {0, 12, false, -1},   // count_carry_broken
    {0, -1, false, -1},   // self_counts_twice
    {0, 15, true, -1},    // memory_data_bit_stuck
    {0, 15, false, 15},   // memory_data_bits_shorted
    {0, 12, true, -1},    // memory_address_line_stuck
    {0, 12, false, 12},   // memory_address_lines_bridged
    {0, kMemoryWords - 1, true, 15},  // memory_cell_stuck (index2: the data bit)
    {0, 1, false, -1},    // ram_chip_dead
    {0, -1, false, -1},   // write_enable_dead
    {0, -1, false, -1},   // reset_keeps_count
}};

bool in(int value, int first, int last) { return value >= first && value <= last; }

template <typename Word>
void stick(Word& and_mask, Word& or_mask, int bit, int level) {
    const auto m = static_cast<Word>(1u << bit);
    if (level == 1)
        or_mask = static_cast<Word>(or_mask | m);
    else
        and_mask = static_cast<Word>(and_mask & ~m);
}

template <std::size_t N>
void wire_together(std::uint16_t (&lines)[N], int a, int b) {
    const auto both = static_cast<std::uint16_t>(1u << a | 1u << b);
    lines[a] = static_cast<std::uint16_t>(lines[a] | both);
    lines[b] = static_cast<std::uint16_t>(lines[b] | both);
}

// Clocks after the trigger until the 13-bit stop counter shows bit 12; 0 if never. Each clock
// loads what the counter's outputs show, plus one.
std::uint32_t stop_length(std::uint16_t and_mask, std::uint16_t or_mask, bool& never) {
    std::uint16_t c = 0;
    for (std::uint32_t n = 0; n <= 2 * 8192; ++n) {
        const auto shown = static_cast<std::uint16_t>((c & and_mask) | or_mask);
        if ((shown & 0x1000) != 0)
            return n;
        c = static_cast<std::uint16_t>((shown + 1) & 0x1FFF);
    }
    never = true;
    return 0;
}

// Clocks after reset until the 3-bit warm-up counter shows 5 (Q0 and Q2); -1 if never.
int warmup_length(std::uint8_t and_mask, std::uint8_t or_mask) {
    std::uint8_t c = 0;
    for (int n = 0; n <= 8; ++n) {
        const auto shown = static_cast<std::uint8_t>((c & and_mask) | or_mask);
        if ((shown & 0x05) == 0x05)
            return n;
        c = static_cast<std::uint8_t>((shown + 1) & 0x07);
    }
    return -1;
}

void add_register_fault(FaultMasks& f, const Fault& fault) {
    const int i = fault.index, level = fault.level;
    switch (fault.kind) {
    case FaultKind::port_a_pin_stuck: stick(f.pin_and[0], f.pin_or[0], i, level); break;
    case FaultKind::port_b_pin_stuck: stick(f.pin_and[1], f.pin_or[1], i, level); break;
    case FaultKind::port_c_pin_stuck: stick(f.pin_and[2], f.pin_or[2], i, level); break;
    case FaultKind::control_bit_stuck: stick(f.control_and, f.control_or, i, level); break;
    case FaultKind::xd_bit_stuck: stick(f.xd_and, f.xd_or, i, level); break;
    case FaultKind::pattern_bit_stuck: stick(f.pattern_and, f.pattern_or, i, level); break;
    case FaultKind::comparator_input_stuck: stick(f.comparator_in_and, f.comparator_in_or, i, level); break;
    case FaultKind::comparator_output_stuck: f.comparator_out = level; break;
    case FaultKind::stop_counter_bit_stuck:
        stick(f.stop_and, f.stop_or, i, level);
        f.post_trigger_clocks = stop_length(f.stop_and, f.stop_or, f.never_stops);
        break;
    case FaultKind::warmup_counter_bit_stuck:
        stick(f.warmup_and, f.warmup_or, i, level);
        f.warmup_clocks = warmup_length(f.warmup_and, f.warmup_or);
        break;
    default: break;
    }
}

void add_count_fault(FaultMasks& f, const Fault& fault) {
    const int i = fault.index, level = fault.level;
    switch (fault.kind) {
    case FaultKind::status_bit_stuck: stick(f.status_and, f.status_or, i, level); break;
    case FaultKind::wrap_not_sticky: f.wrap_not_sticky = true; break;
    case FaultKind::oscillator_dead: f.oscillator_dead = true; break;
    case FaultKind::divider_stage_dead: f.dead_stages = static_cast<std::uint8_t>(f.dead_stages | 1u << i); break;
    case FaultKind::count_bit_stuck: stick(f.count_and, f.count_or, i, level); break;
    case FaultKind::count_carry_broken:
        if (f.carry_broken_at < 0 || i < f.carry_broken_at)
            f.carry_broken_at = i;
        break;
    case FaultKind::self_counts_twice: f.clocks_per_self_edge = 2; break;
    case FaultKind::reset_keeps_count: f.reset_keeps_count = true; break;
    default: break;
    }
}

void add_memory_fault(FaultMasks& f, const Fault& fault) {
    const int i = fault.index, level = fault.level;
    switch (fault.kind) {
    case FaultKind::memory_data_bit_stuck: stick(f.data_and, f.data_or, i, level); break;
    case FaultKind::memory_data_bits_shorted:
        wire_together(f.shorts, i, fault.index2);
        f.any_short = true;
        break;
    case FaultKind::memory_address_line_stuck: stick(f.memory_address_and, f.memory_address_or, i, level); break;
    case FaultKind::memory_address_lines_bridged:
        wire_together(f.address_bridges, i, fault.index2);
        f.any_bridge = true;
        break;
    case FaultKind::memory_cell_stuck:
        f.stuck_cell = i;
        f.stuck_cell_bit = static_cast<std::uint16_t>(1u << fault.index2);
        f.stuck_cell_high = level == 1;
        break;
    case FaultKind::ram_chip_dead: f.dead_bytes = static_cast<std::uint16_t>(f.dead_bytes | (i == 0 ? 0x00FF : 0xFF00)); break;
    case FaultKind::write_enable_dead: f.write_enable_dead = true; break;
    default: break;
    }
}

} // namespace

bool fault_is_valid(const Fault& fault) {
    const auto k = static_cast<std::size_t>(fault.kind);
    if (k >= kShapes.size())
        return false;
    const KindShape& shape = kShapes[k];
    const bool takes_index = shape.last >= shape.first;
    if (takes_index ? !in(fault.index, shape.first, shape.last) : fault.index != 0)
        return false;
    if (shape.has_level ? !in(fault.level, 0, 1) : fault.level != 0)
        return false;
    if (shape.last2 < 0)
        return fault.index2 == 0;
    if (!in(fault.index2, 0, shape.last2))
        return false;
    // A pair of lines needs two different lines; a cell's second index is its data bit.
    return fault.kind == FaultKind::memory_cell_stuck || fault.index2 != fault.index;
}

void add_fault(FaultMasks& f, const Fault& fault) {
    add_register_fault(f, fault);
    add_count_fault(f, fault);
    add_memory_fault(f, fault);
}

} // namespace jex::simboard
