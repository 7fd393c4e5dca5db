// The board behind the 8255: control and trigger latches, reset, the 14-bit count, the sample
// memory and the trigger comparator with its stop after a fixed number of clocks.
#include <algorithm>

#include "platform/simboard/board_state.h"
#include "platform/simboard/i8255.h"

namespace jex::simboard {
namespace {

// Count bits 8..13 sit on chips of their own; their reset pins may be left open.
constexpr std::uint16_t kHighCountChips = 0x1F00;

void hold_reset(SimBoardState& s) {
    if (s.faults.reset_low_byte_only) {
        s.address &= kHighCountChips;
    } else if (!s.faults.reset_keeps_count) {
        s.address = 0;
        s.wrapped = false;
    }
    s.triggered = false;
    s.stopped = false;
    s.last_matched = false;
    s.warmup = 0;
    s.post_trigger = 0;
}

// The count as its outputs show it; while a working reset is held it reads 0.
std::uint16_t count_lines(const SimBoardState& s, std::uint16_t address) {
    if (held_in_reset(s) && !s.faults.reset_keeps_count)
        address = s.faults.reset_low_byte_only ? static_cast<std::uint16_t>(address & kHighCountChips) : 0;
    const bool wrapped = s.wrapped && (!held_in_reset(s) || s.faults.reset_keeps_count || s.faults.reset_low_byte_only);
    const auto count = static_cast<std::uint16_t>((wrapped ? 0x2000 : 0) | address);
    return static_cast<std::uint16_t>((count & s.faults.count_and) | s.faults.count_or);
}

// Lines wired together read low when either of them is driven low.
template <std::size_t N>
std::uint16_t wired_and(const std::uint16_t (&wired)[N], std::uint16_t word) {
    std::uint16_t out = word;
    for (std::size_t bit = 0; bit < N; ++bit)
        if (wired[bit] != 0 && (word & wired[bit]) != wired[bit])
            out = static_cast<std::uint16_t>(out & ~(1u << bit));
    return out;
}

// An open line takes the level of the line beside it.
std::uint16_t open_lines(const FaultMasks& f, std::uint16_t lines) {
    std::uint16_t out = lines;
    for (int line = 0; line < 13; ++line) {
        if (f.address_open_from[line] == 0)
            continue;
        const int from = f.address_open_from[line] - 1;
        out = static_cast<std::uint16_t>((out & ~(1u << line)) | (((lines >> from) & 1u) << line));
    }
    return out;
}

// The memory's own address lines for a count value.
int memory_cell(const FaultMasks& f, std::uint16_t lines) {
    if (f.any_bridge)
        lines = wired_and(f.address_bridges, lines);
    if (f.any_open_line)
        lines = open_lines(f, lines);
    return (lines & f.memory_address_and) | f.memory_address_or;
}

// Memory address for a count value: the count's outputs, then the memory's own address lines.
int memory_address(const SimBoardState& s, std::uint16_t address) {
    return memory_cell(s.faults, static_cast<std::uint16_t>(count_lines(s, address) & kAddressMask));
}

std::uint16_t data_path(const FaultMasks& f, std::uint16_t word) {
    if (f.any_short)
        word = wired_and(f.shorts, word);
    return static_cast<std::uint16_t>((word & f.data_and) | f.data_or);
}

// The lowest bit whose carry does not reach the bit above it at this clock, -1 none: a broken
// carry never does, a slow one not while the clock outruns it.
int carry_lost_at(const SimBoardState& s) {
    const int broken = s.faults.carry_broken_at;
    const int slow = s.clock_outruns_carry ? s.faults.slow_carry_at : -1;
    if (broken < 0 || (slow >= 0 && slow < broken))
        return slow;
    return broken;
}

// The count after one clock: a lost carry keeps every bit above it where it is.
std::uint16_t next_count(const SimBoardState& s, std::uint16_t address) {
    const int lost = carry_lost_at(s);
    if (lost < 0)
        return static_cast<std::uint16_t>((address + 1) & kAddressMask);
    const auto low = static_cast<std::uint16_t>((2u << lost) - 1);
    return static_cast<std::uint16_t>((address & ~low) | ((address + 1) & low));
}

void advance_count(SimBoardState& s, std::uint64_t n) {
    const FaultMasks& f = s.faults;
    const int lost = carry_lost_at(s);
    if (lost >= 0) {
        const std::uint64_t low = (2u << lost) - 1;
        s.address = static_cast<std::uint16_t>((s.address & ~low & kAddressMask) | ((s.address + n) & low));
        return;
    }
    const std::uint64_t total = s.address + n;
    const std::uint64_t wraps = total / kMemoryWords;
    if (f.wrap_not_sticky)
        s.wrapped = s.wrapped != ((wraps & 1) == 1);
    else if (wraps > 0)
        s.wrapped = true;
    s.address = static_cast<std::uint16_t>(total % kMemoryWords);
}

// Bit 7 first: the loopback plug's wiring of port A to the high channels.
std::uint8_t reversed(std::uint8_t byte) {
    std::uint8_t out = 0;
    for (int bit = 0; bit < 8; ++bit)
        out = static_cast<std::uint8_t>(out | ((byte >> bit & 1u) << (7 - bit)));
    return out;
}

bool writing(const SimBoardState& s) { return (control_lines(s) & ctl::WR_N) == ctl::WR_ENABLED; }

std::uint16_t& cell_word(SimBoardState& s, int cell) { return s.memory[static_cast<std::size_t>(cell)]; }

void set_bit(std::uint16_t& word, std::uint16_t bit, bool high) {
    word = static_cast<std::uint16_t>(high ? word | bit : word & ~bit);
}

// A write through the array's cell faults: an unreachable bit lands in the cell below, a
// written neighbour's transition pushes its victim.
void write_cells(SimBoardState& s, int cell, std::uint16_t word) {
    const std::uint16_t before = cell_word(s, cell);
    std::uint16_t kept = 0;  // bits this address cannot reach
    for (const CellFault& c : s.faults.cells)
        if (c.kind == CellFault::Kind::unreachable && c.cell == cell && cell > 0) {
            set_bit(cell_word(s, cell - 1), c.bit, (word & c.bit) != 0);
            kept = static_cast<std::uint16_t>(kept | c.bit);
        }
    cell_word(s, cell) = static_cast<std::uint16_t>((word & ~kept) | (before & kept));
    for (const CellFault& c : s.faults.cells) {
        if (c.aggressor != cell)
            continue;
        const bool rose = (before & c.bit) == 0 && (cell_word(s, cell) & c.bit) != 0;
        const bool fell = (before & c.bit) != 0 && (cell_word(s, cell) & c.bit) == 0;
        if ((c.kind == CellFault::Kind::coupled_on_rise && rose) || (c.kind == CellFault::Kind::coupled_on_fall && fell))
            set_bit(cell_word(s, c.cell), c.bit, c.level == 1);
    }
}

void store(SimBoardState& s, int cell, std::uint16_t word) {
    const FaultMasks& f = s.faults;
    if (f.write_enable_dead)
        return;
    // A dead chip keeps whatever it held.
    const auto kept = static_cast<std::uint16_t>(cell_word(s, cell) & f.dead_bytes);
    const auto stored = static_cast<std::uint16_t>((data_path(f, word) & ~f.dead_bytes) | kept);
    if (f.cells.empty())
        cell_word(s, cell) = stored;
    else
        write_cells(s, cell, stored);
}

// n clocks of one word without a trigger decision: store (a run of one word needs at most one
// pass over the memory) and count.
void store_and_count(SimBoardState& s, std::uint16_t word, std::uint64_t n) {
    if (writing(s)) {
        const std::uint64_t stores = std::min<std::uint64_t>(n, kMemoryWords);
        std::uint16_t address = s.address;
        for (std::uint64_t i = 0; i < stores; ++i) {
            store(s, memory_address(s, address), word);
            address = next_count(s, address);
        }
    }
    advance_count(s, n);
}

bool matches(const SimBoardState& s, std::uint16_t word) {
    const FaultMasks& f = s.faults;
    if (f.comparator_out >= 0)
        return f.comparator_out == 1;
    const std::uint8_t seen = stuck(static_cast<std::uint8_t>(word & 0xFF), f.comparator_in_and, f.comparator_in_or);
    return ((seen ^ pattern_lines(s)) & ~xd_lines(s) & 0xFF) == 0;
}

bool comparator_enabled(const SimBoardState& s) {
    return s.faults.warmup_clocks >= 0 && s.warmup >= s.faults.warmup_clocks;
}

void fire_trigger(SimBoardState& s) {
    s.triggered = true;
    s.post_trigger = s.faults.post_trigger_clocks;
    if (s.post_trigger == 0 && !s.faults.never_stops)
        s.stopped = true;
}

void count_after_trigger(SimBoardState& s, std::uint64_t n) {
    if (s.stopped || s.faults.never_stops)
        return;
    s.post_trigger -= static_cast<std::uint32_t>(n);
    if (s.post_trigger == 0)
        s.stopped = true;
}

// One clock with the trigger decision.
void clock_once(SimBoardState& s, std::uint16_t word) {
    if (s.triggered) {
        store_and_count(s, word, 1);
        count_after_trigger(s, 1);
        return;
    }
    if (!comparator_enabled(s)) {
        if (s.warmup < kWarmupCounterStates)  // a counter that never ends its warm-up stops counting
            ++s.warmup;
    } else {
        const bool match = matches(s, word);
        const bool stretch = (control_lines(s) & ctl::STCH) == ctl::STCH;
        if (match && (!stretch || s.last_matched))
            fire_trigger(s);
        s.last_matched = match;
    }
    store_and_count(s, word, 1);
}

// Clocks after the trigger: only the stop needs watching.
std::uint64_t run_triggered(SimBoardState& s, std::uint16_t word, std::uint64_t n, bool free_running) {
    std::uint64_t done = 0;
    while (done < n && !(s.stopped && free_running)) {
        const bool counting = !s.stopped && !s.faults.never_stops;
        const std::uint64_t left = n - done;
        const std::uint64_t m = counting ? std::min<std::uint64_t>(left, s.post_trigger) : left;
        store_and_count(s, word, m);
        count_after_trigger(s, m);
        done += m;
    }
    return done;
}

// Clocks from a memory that is only read: every clock sees another word. Two passes over the
// memory settle whether the trigger can fire; later untriggered clocks only count.
std::uint64_t run_memory_clocks(SimBoardState& s, std::uint64_t n, bool free_running) {
    constexpr std::uint64_t kDecided = 2 * kMemoryWords + kWarmupClocks + 2;
    std::uint64_t i = 0;
    for (; i < n && !s.triggered && i < kDecided; ++i)
        clock_once(s, data_word(s));
    if (i == n)
        return n;
    if (!s.triggered) {
        advance_count(s, n - i);
        s.last_matched = false;
        return n;
    }
    return i + run_triggered(s, 0, n - i, free_running);
}

} // namespace

bool held_in_reset(const SimBoardState& s) { return (control_lines(s) & ctl::MR_N) == ctl::MR_HELD; }

void latch_control_register(SimBoardState& s, std::uint8_t value) {
    const std::uint8_t before = control_lines(s);
    const bool was_held = held_in_reset(s);
    s.control = value;
    const bool trig_rose = (before & ctl::TRIG) == 0 && (control_lines(s) & ctl::TRIG) == ctl::TRIG;
    if (trig_rose)
        s.pattern = xd_lines(s);
    // The reset is a level: a board leaving reset (power-up holds it) leaves it cleared.
    if (was_held || held_in_reset(s))
        hold_reset(s);
}

std::uint16_t status_word(const SimBoardState& s) {
    std::uint16_t word = count_lines(s, s.address);
    if (!s.stopped)
        word |= 0x8000;
    if (s.triggered)
        word |= 0x4000;
    return static_cast<std::uint16_t>((word & s.faults.status_and) | s.faults.status_or);
}

namespace {

std::uint16_t stored(const SimBoardState& s, int cell) { return s.memory[static_cast<std::size_t>(cell)]; }

// A cell's word as its faults let it read.
std::uint16_t read_cells(const SimBoardState& s, int cell) {
    std::uint16_t word = stored(s, cell);
    for (const CellFault& c : s.faults.cells) {
        if (c.cell != cell)
            continue;
        switch (c.kind) {
        case CellFault::Kind::stuck: set_bit(word, c.bit, c.level == 1); break;
        case CellFault::Kind::unreachable:
            if (cell > 0)
                set_bit(word, c.bit, (stored(s, cell - 1) & c.bit) != 0);
            break;
        case CellFault::Kind::coupled_while_0:
        case CellFault::Kind::coupled_while_1:
            if (((stored(s, c.aggressor) & c.bit) != 0) == (c.kind == CellFault::Kind::coupled_while_1))
                set_bit(word, c.bit, c.level == 1);
            break;
        default: break;
        }
    }
    return word;
}

} // namespace

std::uint16_t memory_read(const SimBoardState& s, int address) {
    const FaultMasks& f = s.faults;
    const int cell = memory_cell(f, static_cast<std::uint16_t>(address)) & kAddressMask;
    std::uint16_t word = f.cells.empty() ? stored(s, cell) : read_cells(s, cell);
    word = static_cast<std::uint16_t>(data_path(f, word) | f.dead_bytes);  // a dead chip drives nothing
    if (s.eight_channels)
        word |= 0xFF00;  // high byte of the memory not fitted
    return word;
}

std::uint16_t data_word(const SimBoardState& s) {
    return memory_read(s, count_lines(s, s.address) & kAddressMask);
}

bool bus_from_memory(const SimBoardState& s) {
    return (control_lines(s) & ctl::DIR) == ctl::DIR_RUN && !writing(s);
}

std::uint16_t bus_word(const SimBoardState& s, std::uint64_t t_ns) {
    if ((control_lines(s) & ctl::DIR) == ctl::DIR) {
        // Port B drives the memory's data lines, each half while its select is low.
        const std::uint8_t c = pins_c(s);
        const std::uint8_t b = pins_b(s);
        const std::uint8_t low = (c & line::DATA_LOW) == 0 ? b : i8255::FLOATING;
        const std::uint8_t high = (c & line::DATA_HIGH) == 0 ? b : i8255::FLOATING;
        return static_cast<std::uint16_t>(high << 8 | low);
    }
    if (!writing(s))
        return data_word(s);
    return input_channels(s, t_ns);
}

std::uint16_t input_channels(const SimBoardState& s, std::uint64_t t_ns) {
    std::uint16_t word = 0;
    if (s.loopback_plug) {
        const std::uint8_t a = pins_a(s);
        word = static_cast<std::uint16_t>(reversed(a) << 8 | a);
    } else {
        word = signal_inputs(t_ns, 16);
    }
    word = static_cast<std::uint16_t>((word & s.faults.input_and) | s.faults.input_or);
    if (s.eight_channels)
        word |= 0xFF00;  // high channels not fitted
    return word;
}

std::uint64_t run_clocks(SimBoardState& s, std::uint64_t t_ns, std::uint64_t n, bool free_running) {
    if (held_in_reset(s) || n == 0 || (s.stopped && free_running))
        return 0;
    if (bus_from_memory(s))
        return run_memory_clocks(s, n, free_running);
    const std::uint16_t word = bus_word(s, t_ns);
    std::uint64_t done = 0;
    // Clocks one by one only while the trigger may fire; a word that does not match needs no
    // decision per clock.
    while (done < n && !s.triggered) {
        if (comparator_enabled(s) && !matches(s, word)) {
            store_and_count(s, word, n - done);
            s.last_matched = false;
            return n;
        }
        clock_once(s, word);
        ++done;
    }
    return done + run_triggered(s, word, n - done, free_running);
}

} // namespace jex::simboard
