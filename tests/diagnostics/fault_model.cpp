#include "tests/diagnostics/fault_model.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <random>
#include <set>

namespace jex::testing {
namespace {

using simboard::Fault;
using simboard::FaultKind;

constexpr int R = static_cast<int>(SelfTest::reset), A = static_cast<int>(SelfTest::address),
              C = static_cast<int>(SelfTest::clocks), M = static_cast<int>(SelfTest::memory),
              T = static_cast<int>(SelfTest::trigger), none = -1;
constexpr bool X = true;  // the extended tests find it
constexpr bool notX = false;

std::string stuck_at(int level) { return " stuck at " + std::to_string(level); }

std::string hex4(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
}

// Control register bits by name; the test that sees each one stuck (at 0, at 1), and whether the
// extended tests do (they use the clock select, DIR, WR* and MR*; STCH stuck at 0 or TRIG only
// change triggers they never ask for).
struct ControlBit {
    const char* name;
    int meant_low, meant_high;
    bool extended_low, extended_high;
};
constexpr std::array<ControlBit, 8> kControlBits = {{
    {"S0", C, C, X, X}, {"S1", C, C, X, X}, {"S2", C, C, X, X}, {"STCH", T, T, notX, X},
    // DIR stuck at 1 and WR* stuck at 0 leave the memory test's reads right (each word is read
    // before the clock that would overwrite it); the trigger then sees the wrong bus.
    {"DIR", M, T, X, X}, {"WR*", T, M, X, X}, {"TRIG", T, T, notX, notX},
    // Held in reset the count reads 0 and the reset test looks right; the count never moves.
    {"MR*", A, R, X, X},
}};

void add(std::vector<FaultRow>& rows, Fault f, std::string name, int meant, bool extended, bool high = false) {
    rows.push_back({f, std::move(name), meant, extended, nullptr, high});
}

void add_unseen(std::vector<FaultRow>& rows, Fault f, std::string name, const char* why, bool is_harmless = false) {
    rows.push_back({f, std::move(name), none, false, why, false, nullptr, is_harmless});
}

constexpr const char* kC6Unwired = "harmless: C6 is not wired on the board; the programs hold it at 1 and nothing reads it";
constexpr const char* kC1Unfitted = "harmless with 8 channels: C1 selects the high byte, which is not fitted";

void add_port_pins(std::vector<FaultRow>& rows) {
    for (int level : {0, 1})
        for (int b = 0; b < 8; ++b) {
            const ControlBit& bit = kControlBits[static_cast<std::size_t>(b)];
            // Port A also drives the inputs through the loopback plug.
            add(rows, {FaultKind::port_a_pin_stuck, b, level}, "port A pin " + std::to_string(b) + stuck_at(level),
                level == 0 ? bit.meant_low : bit.meant_high, X);
        }
    for (int level : {0, 1})
        for (int b = 0; b < 8; ++b)
            add(rows, {FaultKind::port_b_pin_stuck, b, level}, "port B pin " + std::to_string(b) + stuck_at(level), M, X);
    // C0/C1 select the data bytes, C2/C3 the status bytes, C4/C5 latch control and XD, C7 is SELF.
    // A data select stuck low leaves the data reads right (both halves hold the same byte) and
    // mixes the data byte into every status read.
    constexpr std::array<int, 8> kLowMeant = {R, R, R, A, A, T, none, A};
    constexpr std::array<int, 8> kHighMeant = {M, M, R, R, A, T, none, A};
    for (int level : {0, 1})
        for (int b = 0; b < 8; ++b) {
            const std::string name = "port C pin " + std::to_string(b) + stuck_at(level);
            const int meant = (level == 0 ? kLowMeant : kHighMeant)[static_cast<std::size_t>(b)];
            if (meant < 0) {
                add_unseen(rows, {FaultKind::port_c_pin_stuck, b, level}, name, kC6Unwired, true);
                continue;
            }
            // XD is latched only by the trigger loads, whose mask the extended tests never vary.
            add(rows, {FaultKind::port_c_pin_stuck, b, level}, name, meant, b != 5);
            if (b == 1) rows.back().unseen_8_why = kC1Unfitted;
        }
}

// Pins side by side on the 8255's 40-pin package: PA3..PA0 (pins 1-4), PC7..PC4 (10-13),
// PC0..PC3 (14-17), PB0..PB7 (18-25), PA7..PA4 (37-40).
void add_pin_shorts(std::vector<FaultRow>& rows) {
    struct Pair {
        FaultKind kind;
        char port;
        int a, b;
        int meant;
        bool extended;
    };
    constexpr std::array<Pair, 20> kPairs = {{
        {FaultKind::port_a_pins_shorted, 'A', 3, 2, C, X}, {FaultKind::port_a_pins_shorted, 'A', 2, 1, C, X},
        {FaultKind::port_a_pins_shorted, 'A', 1, 0, C, X}, {FaultKind::port_a_pins_shorted, 'A', 7, 6, T, X},
        {FaultKind::port_a_pins_shorted, 'A', 6, 5, T, X}, {FaultKind::port_a_pins_shorted, 'A', 5, 4, T, X},
        {FaultKind::port_b_pins_shorted, 'B', 0, 1, M, X}, {FaultKind::port_b_pins_shorted, 'B', 1, 2, M, X},
        {FaultKind::port_b_pins_shorted, 'B', 2, 3, M, X}, {FaultKind::port_b_pins_shorted, 'B', 3, 4, M, X},
        {FaultKind::port_b_pins_shorted, 'B', 4, 5, M, X}, {FaultKind::port_b_pins_shorted, 'B', 5, 6, M, X},
        {FaultKind::port_b_pins_shorted, 'B', 6, 7, M, X},
        {FaultKind::port_c_pins_shorted, 'C', 7, 6, none, notX}, {FaultKind::port_c_pins_shorted, 'C', 6, 5, none, notX},
        {FaultKind::port_c_pins_shorted, 'C', 5, 4, T, X}, {FaultKind::port_c_pins_shorted, 'C', 4, 0, M, X},
        // Both data selects low at once AND the two halves together; only halves that differ show it.
        {FaultKind::port_c_pins_shorted, 'C', 0, 1, none, X}, {FaultKind::port_c_pins_shorted, 'C', 1, 2, A, X},
        {FaultKind::port_c_pins_shorted, 'C', 2, 3, R, X},
    }};
    for (const Pair& p : kPairs) {
        const std::string name = std::string("port ") + p.port + " pins " + std::to_string(p.a) + "+" + std::to_string(p.b) + " shorted";
        const Fault f{p.kind, p.a, 0, p.b};
        if (p.meant < 0 && !p.extended) {
            add_unseen(rows, f, name, "harmless: C6 is held at 1, so the line beside it keeps its own level", true);
            continue;
        }
        add(rows, f, name, p.meant, p.extended);
        if (p.port == 'C' && (p.a == 1 || p.b == 1))
            rows.back().unseen_8_why = "harmless with 8 channels: only the high byte's reads see the other half, which is not fitted";
    }
    for (int b = 0; b < 8; ++b)
        add(rows, {FaultKind::port_b_pin_open, b}, "port B pin " + std::to_string(b) + " open", R, X);
}

void add_trigger_path(std::vector<FaultRow>& rows) {
    for (int level : {0, 1})
        for (int b = 0; b < 8; ++b) {
            const ControlBit& bit = kControlBits[static_cast<std::size_t>(b)];
            add(rows, {FaultKind::control_bit_stuck, b, level}, std::string("control bit ") + bit.name + stuck_at(level),
                level == 0 ? bit.meant_low : bit.meant_high, level == 0 ? bit.extended_low : bit.extended_high);
        }
    // The extended tests load one trigger only, every bit don't care: the trigger's parts are
    // the trigger test's.
    struct Part {
        FaultKind kind;
        const char* name;
    };
    for (Part part : {Part{FaultKind::xd_bit_stuck, "XD (mask) bit "}, Part{FaultKind::pattern_bit_stuck, "pattern bit "},
                      Part{FaultKind::comparator_input_stuck, "comparator input "}})
        for (int level : {0, 1})
            for (int b = 0; b < 8; ++b)
                add(rows, {part.kind, b, level}, part.name + std::to_string(b) + stuck_at(level), T, notX);
    add(rows, {FaultKind::comparator_output_stuck, 0, 1}, "comparator always matches", T, notX);
    add(rows, {FaultKind::comparator_output_stuck, 0, 0}, "comparator never matches", T, X);
    // Stuck at 1 below bit 12 the counter reaches its end in about half the time; stuck at 0 it
    // never does.
    for (int level : {0, 1})
        for (int b = 0; b <= 12; ++b)
            add(rows, {FaultKind::stop_counter_bit_stuck, b, level}, "stop counter bit " + std::to_string(b) + stuck_at(level), T, X);
    for (int level : {0, 1})
        for (int b = 0; b <= 2; ++b)
            add(rows, {FaultKind::warmup_counter_bit_stuck, b, level}, "warm-up counter bit " + std::to_string(b) + stuck_at(level), T, X);
}

void add_count_path(std::vector<FaultRow>& rows) {
    add(rows, {FaultKind::status_bit_stuck, 13, 0}, "status bit 13 (wrap) stuck at 0", A, X);
    add(rows, {FaultKind::status_bit_stuck, 13, 1}, "status bit 13 (wrap) stuck at 1", R, X);
    add(rows, {FaultKind::status_bit_stuck, 14, 0}, "status bit 14 (triggered) stuck at 0", T, notX);
    add(rows, {FaultKind::status_bit_stuck, 14, 1}, "status bit 14 (triggered) stuck at 1", T, notX);
    add(rows, {FaultKind::status_bit_stuck, 15, 0}, "status bit 15 (recording) stuck at 0", R, X);
    add(rows, {FaultKind::status_bit_stuck, 15, 1}, "status bit 15 (recording) stuck at 1", T, X);
    // The address test ends at count 2000, the first with bit 13 set; it would clear at 4000.
    add(rows, {FaultKind::wrap_not_sticky}, "wrap bit not sticky", none, X);
    add(rows, {FaultKind::oscillator_dead}, "oscillator dead", C, X);
    // Counts that all shrink by the same factor still halve from code to code.
    add(rows, {FaultKind::oscillator_wrong_frequency, 33}, "oscillator at a third of its frequency", none, X);
    add(rows, {FaultKind::oscillator_wrong_frequency, 80}, "oscillator at 80 % of its frequency", none, X);
    for (int s = 0; s <= 4; ++s)
        add(rows, {FaultKind::divider_stage_dead, s}, "divider stage /" + std::to_string(2 << s) + " dead", C, X);
    // A first stage dividing by 3 scales every count alike; a last one leaves 7 and 2, close
    // enough to halves for counts that small.
    for (int s = 0; s <= 4; ++s)
        add(rows, {FaultKind::divider_stage_wrong_ratio, s}, "divider stage /" + std::to_string(2 << s) + " divides by 3",
            s == 0 || s == 4 ? none : C, X);
    for (int level : {0, 1})
        for (int b = 0; b <= 12; ++b)
            add(rows, {FaultKind::count_bit_stuck, b, level}, "count bit " + std::to_string(b) + stuck_at(level), level == 0 ? A : R, X);
    for (int b = 0; b <= 12; ++b)
        add(rows, {FaultKind::count_carry_broken, b}, "count carry broken above bit " + std::to_string(b), A, X);
    // The count's chips hold bits 0-3, 4-7, 8-11 and 12-13. The clocks test counts to 60 at the
    // fastest clock, past the first boundary only; the address test clocks by hand.
    for (int b : {3, 7, 11})
        add(rows, {FaultKind::count_carry_slow, b}, "count carry above bit " + std::to_string(b) + " slow", b == 3 ? C : none, X);
    add(rows, {FaultKind::self_counts_twice}, "SELF counts twice", A, X);
    add(rows, {FaultKind::self_on_falling_edge}, "SELF clocks on its falling edge", M, X);
    add(rows, {FaultKind::reset_keeps_count}, "reset keeps count", R, X);
    add(rows, {FaultKind::reset_clears_low_byte_only}, "reset clears the count's low byte only", R, X);
}

void add_inputs(std::vector<FaultRow>& rows) {
    // Only a capture or the loopback plug drives the inputs.
    for (int level : {0, 1})
        for (int ch = 0; ch < 16; ++ch)
            add(rows, {FaultKind::input_buffer_dead, ch, level}, "input buffer " + std::to_string(ch) + stuck_at(level), none, X, ch >= 8);
    for (int level : {0, 1})
        add(rows, {FaultKind::external_clock_input_dead, 0, level}, "external clock input" + stuck_at(level), none, X);
}

// Stuck cells at random places: the memory test finds one when either of its patterns writes
// the other level there.
int memory_test_meant_for_cell(int address, int bit, int level) {
    const int b = bit & 7;
    const int pass1 = (address & 0xFF) >> b & 1, pass2 = (address >> 5) >> b & 1;
    return pass1 != level || pass2 != level ? M : none;
}

std::string cell_name(int address, int bit) { return "memory cell " + hex4(address) + " bit " + std::to_string(bit); }

// Seeded, so every run of the table has the same cells. The generator's raw output is the same
// on every platform (a distribution's is not).
void add_random_cells(std::vector<FaultRow>& rows) {
    std::mt19937 random(0x6A65786Cu);
    auto pick = [&random](unsigned n) { return static_cast<int>(random() % n); };
    std::set<std::string> names;
    auto add_cell = [&](Fault f, const std::string& name, int meant) {
        if (names.insert(name).second) add(rows, f, name, meant, X, f.index2 >= 8);
    };
    while (names.size() < 320) {
        const int address = pick(8192), bit = pick(16), level = pick(2);
        add_cell({FaultKind::memory_cell_stuck, address, level, bit}, cell_name(address, bit) + stuck_at(level),
                 memory_test_meant_for_cell(address, bit, level));
    }
    // A cell that cannot be reached reads and is written as the one below it.
    while (names.size() < 320 + 64) {
        const int address = 1 + pick(8191), bit = pick(16);
        add_cell({FaultKind::memory_cell_unreachable, address, 0, bit}, cell_name(address, bit) + " unreachable", none);
    }
    constexpr std::array<FaultKind, 4> kCouplings = {FaultKind::memory_cells_coupled_on_rise, FaultKind::memory_cells_coupled_on_fall,
                                                     FaultKind::memory_cells_coupled_while_0, FaultKind::memory_cells_coupled_while_1};
    constexpr std::array<const char*, 4> kHow = {" when %s rises", " when %s falls", " while %s holds 0", " while %s holds 1"};
    while (names.size() < 320 + 64 + 128) {
        const int kind = pick(4), level = pick(2), bit = pick(16);
        const int neighbour = pick(2) == 0 ? -1 : 1;
        const int address = neighbour < 0 ? 1 + pick(8191) : pick(8191);
        char how[32];
        std::snprintf(how, sizeof how, kHow[static_cast<std::size_t>(kind)], hex4(address + neighbour).c_str());
        Fault f{kCouplings[static_cast<std::size_t>(kind)], address, level, bit};
        f.neighbour = neighbour;
        add_cell(f, cell_name(address, bit) + (kind < 2 ? " goes to " : " reads ") + std::to_string(level) + how, none);
    }
}

void add_memory(std::vector<FaultRow>& rows) {
    for (int level : {0, 1})
        for (int b = 0; b < 16; ++b)
            add(rows, {FaultKind::memory_data_bit_stuck, b, level}, "memory data bit " + std::to_string(b) + stuck_at(level), M, X, b >= 8);
    for (int b = 0; b < 15; ++b)
        if (b != 7)  // 7 and 8 sit on different chips
            add(rows, {FaultKind::memory_data_bits_shorted, b, 0, b + 1},
                "memory data bits " + std::to_string(b) + "+" + std::to_string(b + 1) + " shorted", M, X, b >= 8);
    for (int level : {0, 1})
        for (int l = 0; l <= 12; ++l)
            add(rows, {FaultKind::memory_address_line_stuck, l, level}, "memory address line " + std::to_string(l) + stuck_at(level), M, X);
    for (int l = 0; l < 12; ++l)
        add(rows, {FaultKind::memory_address_lines_bridged, l, 0, l + 1},
            "memory address lines " + std::to_string(l) + "+" + std::to_string(l + 1) + " bridged", M, X);
    for (int l = 0; l <= 12; ++l)
        for (int beside : {l - 1, l + 1})
            if (beside >= 0 && beside <= 12)
                add(rows, {FaultKind::memory_address_line_open, l, 0, beside},
                    "memory address line " + std::to_string(l) + " open, follows " + std::to_string(beside), M, X);
    // Each pass of the memory test writes one value per address, in both bytes; a cell stuck at
    // the level both passes write there reads back right.
    add(rows, {FaultKind::memory_cell_stuck, 0x0000, 1, 0}, "memory cell 0000 bit 0 stuck at 1", M, X);
    add(rows, {FaultKind::memory_cell_stuck, 0x0123, 1, 4}, "memory cell 0123 bit 4 stuck at 1", M, X);
    add(rows, {FaultKind::memory_cell_stuck, 0x0aaa, 0, 5}, "memory cell 0aaa bit 5 stuck at 0", M, X);
    add(rows, {FaultKind::memory_cell_stuck, 0x1fff, 0, 15}, "memory cell 1fff bit 15 stuck at 0", M, X, true);
    add(rows, {FaultKind::memory_cell_stuck, 0x0000, 0, 0}, "memory cell 0000 bit 0 stuck at 0", none, X);
    add_random_cells(rows);
    add(rows, {FaultKind::ram_chip_dead, 0}, "RAM chip of the low byte dead", M, X);
    add(rows, {FaultKind::ram_chip_dead, 1}, "RAM chip of the high byte dead", M, X, true);
    add(rows, {FaultKind::write_enable_dead}, "memory write enable dead", M, X);
}

std::vector<FaultRow> build_model() {
    std::vector<FaultRow> rows;
    add_port_pins(rows);
    add_pin_shorts(rows);
    add_trigger_path(rows);
    add_count_path(rows);
    add_inputs(rows);
    add_memory(rows);
    return rows;
}

} // namespace

int meant_test(const FaultRow& row, int channel_count) {
    return channel_count == 8 && row.unseen_8_why ? -1 : row.meant_for;
}

bool meant_extended(const FaultRow& row, int channel_count) {
    return !(channel_count == 8 && row.unseen_8_why) && row.extended;
}

bool harmless(const FaultRow& row, int channel_count) {
    return row.harmless_always || (channel_count == 8 && row.unseen_8_why);
}

const char* unseen_reason(const FaultRow& row, int channel_count) {
    return channel_count == 8 && row.unseen_8_why ? row.unseen_8_why : row.unseen_why;
}

const std::vector<FaultRow>& fault_model() {
    static const std::vector<FaultRow> rows = build_model();
    return rows;
}

std::vector<const FaultRow*> fault_rows_for(int channel_count) {
    std::vector<const FaultRow*> rows;
    for (const FaultRow& row : fault_model())
        if (channel_count != 8 || !row.high_byte) rows.push_back(&row);
    return rows;
}

std::string fault_group_name(const Fault& fault) {
    constexpr std::array<const char*, static_cast<std::size_t>(FaultKind::kind_count)> kKinds = {
        "no fault", "port A pin stuck", "port B pin stuck", "port C pin stuck", "control bit stuck", "XD bit stuck",
        "pattern bit stuck", "comparator input stuck", "comparator output stuck", "stop counter bit stuck",
        "warm-up counter bit stuck", "status bit stuck", "wrap not sticky", "oscillator dead", "divider stage dead",
        "count bit stuck", "count carry broken", "SELF counts twice", "memory data bit stuck", "memory data bits shorted",
        "memory address line stuck", "memory address lines bridged", "memory cell stuck", "RAM chip dead",
        "write enable dead", "reset keeps count", "memory cell unreachable", "memory cells coupled on rise",
        "memory cells coupled on fall", "memory cells coupled while 0", "memory cells coupled while 1",
        "memory address line open", "port A pins shorted", "port B pins shorted", "port C pins shorted",
        "port B pin open", "count carry slow", "divider stage wrong ratio", "oscillator wrong frequency",
        "reset clears low byte only", "SELF on falling edge", "input buffer stuck", "external clock input stuck"};
    const auto k = static_cast<std::size_t>(fault.kind);
    if (k >= kKinds.size()) return "unknown fault";
    const std::string kind = kKinds[k];
    const bool stuck = kind.size() > 5 && kind.compare(kind.size() - 5, 5, "stuck") == 0;
    return stuck ? kind + " at " + std::to_string(fault.level) : kind;
}

std::string identifier(const std::string& name) {
    std::string id;
    for (char ch : name) {
        if (std::isalnum(static_cast<unsigned char>(ch)))
            id += ch;
        else if (ch == '+' )
            id += "_";
        else if (ch == ' ' && !id.empty() && id.back() != '_')
            id += '_';
    }
    return id;
}

} // namespace jex::testing
