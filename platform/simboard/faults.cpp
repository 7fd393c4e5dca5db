// Test-only faults, reduced to the masks the board logic applies on its paths.
#include <array>

#include "platform/simboard/board_state.h"

namespace jex::simboard {
namespace {

// What each kind needs: its index range, whether it has a level, and a second index range
// (a pair of lines) if any. A range of {0, -1} means the kind takes no index.
struct KindShape {
    // Both ends are inclusive. A kind whose last is below its first takes no index, and its index
    // field must then be 0.
    int first, last;
    bool has_level;
    int last2;  // -1: no second index
};

// fault_is_valid() looks a row up by the numeric value of the kind, so the rows must stand in the
// order of the FaultKind enumerators. A row too few still compiles, because the array fills its
// end with zeros.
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
    {1, kMemoryWords - 1, false, 15},  // memory_cell_unreachable
    {0, kMemoryWords - 1, true, 15},   // memory_cells_coupled_on_rise (and a neighbour)
    {0, kMemoryWords - 1, true, 15},   // memory_cells_coupled_on_fall
    {0, kMemoryWords - 1, true, 15},   // memory_cells_coupled_while_0
    {0, kMemoryWords - 1, true, 15},   // memory_cells_coupled_while_1
    {0, 12, false, 12},   // memory_address_line_open (index2: the line beside it)
    {0, 7, false, 7},     // port_a_pins_shorted
    {0, 7, false, 7},     // port_b_pins_shorted
    {0, 7, false, 7},     // port_c_pins_shorted
    {0, 7, false, -1},    // port_b_pin_open
    {0, 11, false, -1},   // count_carry_slow
    {0, 4, false, -1},    // divider_stage_wrong_ratio
    {1, 1000, false, -1}, // oscillator_wrong_frequency (percent; 100 is no fault)
    {0, -1, false, -1},   // reset_clears_low_byte_only
    {0, -1, false, -1},   // self_on_falling_edge
    {0, 15, true, -1},    // input_buffer_dead
    {0, -1, true, -1},    // external_clock_input_dead
}};

bool in(int value, int first, int last) { return value >= first && value <= last; }

// These four kinds are the ones that use Fault::neighbour; valid_extras() demands 0 there from the
// rest.
bool coupled(FaultKind kind) {
    return kind == FaultKind::memory_cells_coupled_on_rise || kind == FaultKind::memory_cells_coupled_on_fall ||
           kind == FaultKind::memory_cells_coupled_while_0 || kind == FaultKind::memory_cells_coupled_while_1;
}

// Kinds of one memory cell: index2 is the cell's data bit, not a second line.
bool cell_kind(FaultKind kind) {
    return kind == FaultKind::memory_cell_stuck || kind == FaultKind::memory_cell_unreachable || coupled(kind);
}

// What a kind asks beyond its index ranges: a neighbour cell inside the memory, a line next to
// the open one, a frequency that is wrong.
bool valid_extras(const Fault& fault) {
    if (coupled(fault.kind)) {
        // The neighbour is an offset, not an address. Index 0 with neighbour -1 gives -1 and is
        // refused, as is the last word with neighbour 1.
        const int aggressor = fault.index + fault.neighbour;
        return (fault.neighbour == -1 || fault.neighbour == 1) && in(aggressor, 0, kMemoryWords - 1);
    }
    if (fault.neighbour != 0)
        return false;
    if (fault.kind == FaultKind::memory_address_line_open)
        return fault.index2 == fault.index - 1 || fault.index2 == fault.index + 1;
    if (fault.kind == FaultKind::oscillator_wrong_frequency)
        return fault.index != 100;
    return true;
}

// Adds one stuck bit to a pair of masks that are applied as (value & and_mask) | or_mask. Bit 3 at
// level 0 takes 0x08 out of the and mask; at level 1 it puts 0x08 into the or mask. Earlier stuck
// bits stay, and a bit stuck both ways reads 1, since the or comes last.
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
    // A 13-bit counter has 8192 states, so it must repeat itself within this bound; if bit 12 has
    // not shown by then, it never will.
    for (std::uint32_t n = 0; n <= 2 * 8192; ++n) {
        const auto shown = static_cast<std::uint16_t>((c & and_mask) | or_mask);
        // The test comes before the step, so a healthy counter gives 4096 and bit 12 stuck at 1
        // gives 0. With bit 0 stuck at 1 the shown values run 1, 3, 5 and reach 4097 after 2048
        // clocks. With bit 0 stuck at 0 the counter shows 0 for ever.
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
    // Eight states, so nine looks are enough to see any value the counter can reach.
    for (int n = 0; n <= 8; ++n) {
        const auto shown = static_cast<std::uint8_t>((c & and_mask) | or_mask);
        // Q1 is not tested, so 7 ends the warm-up as well as 5. Healthy, the result is 5; with Q1
        // stuck at 1 the counter shows 2, 3, 6, 7 and the result is 3.
        if ((shown & 0x05) == 0x05)
            return n;
        c = static_cast<std::uint8_t>((shown + 1) & 0x07);
    }
    return -1;
}

// One of the four groups add_fault() tries in turn. A kind that belongs to another group falls to
// the default and changes nothing.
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
        // The length is worked out from the masks gathered so far, so this must follow stick();
        // that way several stuck bits of the counter act together.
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
    // Bit i stands for stage i, as oscillator_rate() tests it: stage 2 gives 0x04, which silences
    // stages 2, 3 and 4.
    case FaultKind::divider_stage_dead: f.dead_stages = static_cast<std::uint8_t>(f.dead_stages | 1u << i); break;
    case FaultKind::count_bit_stuck: stick(f.count_and, f.count_or, i, level); break;
    case FaultKind::count_carry_broken:
        // A negative value means no broken carry yet. With several, the lowest position is kept,
        // whatever order they are added in.
        if (f.carry_broken_at < 0 || i < f.carry_broken_at)
            f.carry_broken_at = i;
        break;
    case FaultKind::self_counts_twice: f.clocks_per_self_edge = 2; break;
    case FaultKind::reset_keeps_count: f.reset_keeps_count = true; break;
    default: break;
    }
}

// Cell faults go into a list, one entry per call, instead of being merged into masks as line
// faults are.
void add_cell_fault(FaultMasks& f, const Fault& fault) {
    using Kind = CellFault::Kind;
    Kind kind = Kind::stuck;
    switch (fault.kind) {
    case FaultKind::memory_cell_stuck: kind = Kind::stuck; break;
    case FaultKind::memory_cell_unreachable: kind = Kind::unreachable; break;
    case FaultKind::memory_cells_coupled_on_rise: kind = Kind::coupled_on_rise; break;
    case FaultKind::memory_cells_coupled_on_fall: kind = Kind::coupled_on_fall; break;
    case FaultKind::memory_cells_coupled_while_0: kind = Kind::coupled_while_0; break;
    case FaultKind::memory_cells_coupled_while_1: kind = Kind::coupled_while_1; break;
    // add_memory_fault() sends whatever it does not know here, including kinds of the other
    // groups, so leaving without an entry is the normal case for them.
    default: return;
    }
    // index2 is turned into a one-bit mask of the data word: 5 becomes 0x0020. The last field is
    // the neighbour's address; for kinds without a neighbour the offset is 0, so it equals the
    // cell's own address.
    f.cells.push_back({kind, fault.index, static_cast<std::uint16_t>(1u << fault.index2), fault.level,
                       fault.index + fault.neighbour});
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
    // Chip 0 holds the low byte of each word and chip 1 the high byte; with both dead the mask is
    // 0xFFFF.
    case FaultKind::ram_chip_dead: f.dead_bytes = static_cast<std::uint16_t>(f.dead_bytes | (i == 0 ? 0x00FF : 0xFF00)); break;
    case FaultKind::write_enable_dead: f.write_enable_dead = true; break;
    case FaultKind::memory_address_line_open:
        f.address_open_from[i] = static_cast<std::uint16_t>(fault.index2 + 1);
        f.any_open_line = true;
        break;
    default: add_cell_fault(f, fault); break;
    }
}

// The same scheme as wire_together(), for the eight pins of one port; port 0 is A, 1 is B and 2 is
// C. shorted_pins() reads these entries.
void short_pins(FaultMasks& f, int port, int a, int b) {
    const auto both = static_cast<std::uint8_t>(1u << a | 1u << b);
    f.pin_shorts[port][a] = static_cast<std::uint8_t>(f.pin_shorts[port][a] | both);
    f.pin_shorts[port][b] = static_cast<std::uint8_t>(f.pin_shorts[port][b] | both);
    f.any_pin_short = true;
}

// Faults on the paths into the board and along its clock and count.
void add_path_fault(FaultMasks& f, const Fault& fault) {
    const int i = fault.index;
    switch (fault.kind) {
    case FaultKind::port_a_pins_shorted: short_pins(f, 0, i, fault.index2); break;
    case FaultKind::port_b_pins_shorted: short_pins(f, 1, i, fault.index2); break;
    case FaultKind::port_c_pins_shorted: short_pins(f, 2, i, fault.index2); break;
    case FaultKind::port_b_pin_open: f.b_pins_open = static_cast<std::uint8_t>(f.b_pins_open | 1u << i); break;
    case FaultKind::count_carry_slow:
        // As with the broken carry, negative means none and the lowest position wins.
        if (f.slow_carry_at < 0 || i < f.slow_carry_at)
            f.slow_carry_at = i;
        break;
    case FaultKind::divider_stage_wrong_ratio: f.stage_ratio3 = static_cast<std::uint8_t>(f.stage_ratio3 | 1u << i); break;
    // The index is a percentage, so 50 gives 0.5 and the valid range gives 0.01 to 10. A second
    // fault of this kind replaces the factor; the two are not multiplied.
    case FaultKind::oscillator_wrong_frequency: f.oscillator_factor = i / 100.0; break;
    case FaultKind::reset_clears_low_byte_only: f.reset_low_byte_only = true; break;
    case FaultKind::self_on_falling_edge: f.self_falling_edge = true; break;
    case FaultKind::input_buffer_dead: stick(f.input_and, f.input_or, i, fault.level); break;
    // The level the dead input sits at, 0 or 1. Negative means a live input, which is what the
    // clock code tests for.
    case FaultKind::external_clock_input_dead: f.external_input_level = fault.level; break;
    default: break;
    }
}

} // namespace

// SimBoard::inject() calls this before add_fault(), which shifts by and indexes with these fields
// unchecked. Fields a kind does not use must be 0, so a stray value is refused and not ignored.
bool fault_is_valid(const Fault& fault) {
    const auto k = static_cast<std::size_t>(fault.kind);
    // Must come before the table lookup, which has no bounds check of its own.
    if (k >= kShapes.size())
        return false;
    const KindShape& shape = kShapes[k];
    const bool takes_index = shape.last >= shape.first;
    if (takes_index ? !in(fault.index, shape.first, shape.last) : fault.index != 0)
        return false;
    if (shape.has_level ? !in(fault.level, 0, 1) : fault.level != 0)
        return false;
    if (!valid_extras(fault))
        return false;
    if (shape.last2 < 0)
        return fault.index2 == 0;
    if (!in(fault.index2, 0, shape.last2))
        return false;
    // A pair of lines needs two different lines; a cell's second index is its data bit.
    return cell_kind(fault.kind) || fault.index2 != fault.index;
}

// Faults add up in the masks, and there is no way to take a single one out;
// SimBoard::clear_faults() resets them all. No kind has a case in two groups, so the order of
// these calls does not matter.
void add_fault(FaultMasks& f, const Fault& fault) {
    add_register_fault(f, fault);
    add_count_fault(f, fault);
    add_memory_fault(f, fault);
    add_path_fault(f, fault);
}

std::uint8_t shorted_pins(const FaultMasks& f, int port, std::uint8_t lines) {
    std::uint8_t out = lines;
    for (int pin = 0; pin < 8; ++pin) {
        const std::uint8_t wired = f.pin_shorts[port][pin];
        // Tests the incoming lines, not out, so the result does not depend on the order of the
        // pins. An entry of 0 is a pin without a short.
        if (wired != 0 && (lines & wired) != wired)
            out = static_cast<std::uint8_t>(out & ~(1u << pin));
    }
    return out;
}

} // namespace jex::simboard
