// The board behind the 8255: control and trigger latches, reset, the 14-bit count, the sample
// memory and the trigger comparator with its stop after a fixed number of clocks.
#include <algorithm>

#include "platform/simboard/board_state.h"
#include "platform/simboard/i8255.h"

namespace jex::simboard {
namespace {

void hold_reset(SimBoardState& s) {
    if (!s.faults.reset_keeps_count) {
        s.address = 0;
        s.wrapped = false;
    }
    s.triggered = false;
    s.stopped = false;
    s.last_matched = false;
    s.warmup = 0;
    s.post_trigger = 0;
}

std::uint16_t count_lines(const SimBoardState& s, std::uint16_t address) {
    const auto count = static_cast<std::uint16_t>((s.wrapped ? 0x2000 : 0) | address);
    return static_cast<std::uint16_t>((count & s.faults.count_and) | s.faults.count_or);
}

// Memory address for a count value: the count's outputs, then the memory's own address lines.
int memory_address(const SimBoardState& s, std::uint16_t address) {
    const auto lines = static_cast<std::uint16_t>(count_lines(s, address) & kAddressMask);
    return (lines & s.faults.memory_address_and) | s.faults.memory_address_or;
}

std::uint16_t data_path(const FaultMasks& f, std::uint16_t word) {
    if (f.any_short) {
        std::uint16_t shorted = word;
        for (int bit = 0; bit < 16; ++bit)
            if (f.shorts[bit] != 0 && (word & f.shorts[bit]) != f.shorts[bit])
                shorted = static_cast<std::uint16_t>(shorted & ~(1u << bit));
        word = shorted;
    }
    return static_cast<std::uint16_t>((word & f.data_and) | f.data_or);
}

void advance_count(SimBoardState& s, std::uint64_t n) {
    const std::uint64_t total = s.address + n;
    if (total >= kMemoryWords)
        s.wrapped = true;
    s.address = static_cast<std::uint16_t>(total % kMemoryWords);
}

bool writing(const SimBoardState& s) { return (s.control & ctl::WR_N) == ctl::WR_ENABLED; }

// n clocks of one word without a trigger decision: store (a run of one word needs at most one
// pass over the memory) and count.
void store_and_count(SimBoardState& s, std::uint16_t word, std::uint64_t n) {
    if (writing(s)) {
        const std::uint16_t stored = data_path(s.faults, word);
        const std::uint64_t stores = std::min<std::uint64_t>(n, kMemoryWords);
        std::uint16_t address = s.address;
        for (std::uint64_t i = 0; i < stores; ++i) {
            s.memory[static_cast<std::size_t>(memory_address(s, address))] = stored;
            address = static_cast<std::uint16_t>((address + 1) & kAddressMask);
        }
    }
    advance_count(s, n);
}

bool matches(const SimBoardState& s, std::uint16_t word) {
    const auto seen = static_cast<std::uint8_t>(((word & 0xFF) & s.faults.trigger_and) | s.faults.trigger_or);
    return ((seen ^ s.pattern) & ~s.xd & 0xFF) == 0;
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
    if (s.warmup < kWarmupClocks) {
        ++s.warmup;
    } else {
        const bool match = matches(s, word);
        const bool stretch = (s.control & ctl::STCH) == ctl::STCH;
        if (match && (!stretch || s.last_matched)) {
            s.triggered = true;
            s.post_trigger = kPostTriggerClocks;
        }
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

bool held_in_reset(const SimBoardState& s) { return (s.control & ctl::MR_N) == ctl::MR_HELD; }

void latch_control_register(SimBoardState& s, std::uint8_t value) {
    const bool trig_rose = (s.control & ctl::TRIG) == 0 && (value & ctl::TRIG) == ctl::TRIG;
    s.control = value;
    if (trig_rose)
        s.pattern = s.xd;
    if (held_in_reset(s))
        hold_reset(s);
}

std::uint16_t status_word(const SimBoardState& s) {
    std::uint16_t word = count_lines(s, s.address);
    if (!s.stopped)
        word |= 0x8000;
    if (s.triggered)
        word |= 0x4000;
    return word;
}

std::uint16_t memory_read(const SimBoardState& s, int address) {
    const int cell = (address & s.faults.memory_address_and) | s.faults.memory_address_or;
    std::uint16_t word = data_path(s.faults, s.memory[static_cast<std::size_t>(cell & kAddressMask)]);
    if (s.eight_channels)
        word |= 0xFF00;  // high byte of the memory not fitted
    return word;
}

std::uint16_t data_word(const SimBoardState& s) {
    return memory_read(s, count_lines(s, s.address) & kAddressMask);
}

bool bus_from_memory(const SimBoardState& s) {
    return (s.control & ctl::DIR) == ctl::DIR_RUN && !writing(s);
}

std::uint16_t bus_word(const SimBoardState& s, std::uint64_t t_ns) {
    if ((s.control & ctl::DIR) == ctl::DIR) {
        // Port B drives the memory's data lines, each half while its select is low.
        const std::uint8_t c = i8255::lines_c(s.ppi);
        const std::uint8_t b = i8255::lines_b(s.ppi);
        const std::uint8_t low = (c & line::DATA_LOW) == 0 ? b : i8255::FLOATING;
        const std::uint8_t high = (c & line::DATA_HIGH) == 0 ? b : i8255::FLOATING;
        return static_cast<std::uint16_t>(high << 8 | low);
    }
    if (!writing(s))
        return data_word(s);
    return signal_inputs(t_ns, s.eight_channels ? 8 : 16);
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
        if (s.warmup >= kWarmupClocks && !matches(s, word)) {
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
