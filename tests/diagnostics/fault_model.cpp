#include "tests/diagnostics/fault_model.h"

#include <array>
#include <cctype>

namespace jex::testing {
namespace {

using simboard::Fault;
using simboard::FaultKind;

constexpr int R = static_cast<int>(SelfTest::reset), A = static_cast<int>(SelfTest::address),
              C = static_cast<int>(SelfTest::clocks), M = static_cast<int>(SelfTest::memory),
              T = static_cast<int>(SelfTest::trigger);

std::string stuck_at(int level) { return " stuck at " + std::to_string(level); }

// Control register bits by name; the test that sees each one stuck (at 0, at 1).
struct ControlBit {
    const char* name;
    int meant_low, meant_high;
};
constexpr std::array<ControlBit, 8> kControlBits = {{
    {"S0", C, C}, {"S1", C, C}, {"S2", C, C}, {"STCH", T, T},
    // DIR stuck at 1 and WR* stuck at 0 leave the memory test's reads right (each word is read
    // before the clock that would overwrite it); the trigger then sees the wrong bus.
    {"DIR", M, T}, {"WR*", T, M}, {"TRIG", T, T},
    // Held in reset the count reads 0 and the reset test looks right; the count never moves.
    {"MR*", A, R},
}};

void add(std::vector<FaultRow>& rows, Fault f, std::string name, int meant, bool high = false) {
    rows.push_back({f, std::move(name), meant, nullptr, high});
}

void add_unseen(std::vector<FaultRow>& rows, Fault f, std::string name, const char* why, bool is_harmless = false) {
    rows.push_back({f, std::move(name), -1, why, false, nullptr, is_harmless});
}

void add_port_pins(std::vector<FaultRow>& rows) {
    for (int level : {0, 1})
        for (int b = 0; b < 8; ++b) {
            const ControlBit& bit = kControlBits[static_cast<std::size_t>(b)];
            add(rows, {FaultKind::port_a_pin_stuck, b, level}, "port A pin " + std::to_string(b) + stuck_at(level),
                level == 0 ? bit.meant_low : bit.meant_high);
        }
    for (int level : {0, 1})
        for (int b = 0; b < 8; ++b)
            add(rows, {FaultKind::port_b_pin_stuck, b, level}, "port B pin " + std::to_string(b) + stuck_at(level), M);
    // C0/C1 select the data bytes, C2/C3 the status bytes, C4/C5 latch control and XD, C7 is SELF.
    // A data select stuck low leaves the data reads right (both halves hold the same byte) and
    // mixes the data byte into every status read.
    constexpr std::array<int, 8> kLowMeant = {R, R, R, A, A, T, -1, A};
    constexpr std::array<int, 8> kHighMeant = {M, M, R, R, A, T, -1, A};
    for (int level : {0, 1})
        for (int b = 0; b < 8; ++b) {
            const std::string name = "port C pin " + std::to_string(b) + stuck_at(level);
            const int meant = (level == 0 ? kLowMeant : kHighMeant)[static_cast<std::size_t>(b)];
            if (meant < 0) {
                add_unseen(rows, {FaultKind::port_c_pin_stuck, b, level}, name,
                           "harmless: C6 is not wired on the board; the programs hold it at 1 and nothing reads it", true);
                continue;
            }
            add(rows, {FaultKind::port_c_pin_stuck, b, level}, name, meant);
            if (b == 1) rows.back().unseen_8_why = "harmless with 8 channels: C1 selects the high byte, which is not fitted";
        }
}

void add_trigger_path(std::vector<FaultRow>& rows) {
    for (int level : {0, 1})
        for (int b = 0; b < 8; ++b) {
            const ControlBit& bit = kControlBits[static_cast<std::size_t>(b)];
            add(rows, {FaultKind::control_bit_stuck, b, level}, std::string("control bit ") + bit.name + stuck_at(level),
                level == 0 ? bit.meant_low : bit.meant_high);
        }
    struct Part {
        FaultKind kind;
        const char* name;
    };
    for (Part part : {Part{FaultKind::xd_bit_stuck, "XD (mask) bit "}, Part{FaultKind::pattern_bit_stuck, "pattern bit "},
                      Part{FaultKind::comparator_input_stuck, "comparator input "}})
        for (int level : {0, 1})
            for (int b = 0; b < 8; ++b) add(rows, {part.kind, b, level}, part.name + std::to_string(b) + stuck_at(level), T);
    add(rows, {FaultKind::comparator_output_stuck, 0, 1}, "comparator always matches", T);
    add(rows, {FaultKind::comparator_output_stuck, 0, 0}, "comparator never matches", T);
    // Stuck at 1 below bit 12 the counter reaches its end in about half the time; stuck at 0 it
    // never does.
    for (int level : {0, 1})
        for (int b = 0; b <= 12; ++b)
            add(rows, {FaultKind::stop_counter_bit_stuck, b, level}, "stop counter bit " + std::to_string(b) + stuck_at(level), T);
    for (int level : {0, 1})
        for (int b = 0; b <= 2; ++b)
            add(rows, {FaultKind::warmup_counter_bit_stuck, b, level}, "warm-up counter bit " + std::to_string(b) + stuck_at(level), T);
}

void add_count_path(std::vector<FaultRow>& rows) {
    add(rows, {FaultKind::status_bit_stuck, 13, 0}, "status bit 13 (wrap) stuck at 0", A);
    add(rows, {FaultKind::status_bit_stuck, 13, 1}, "status bit 13 (wrap) stuck at 1", R);
    add(rows, {FaultKind::status_bit_stuck, 14, 0}, "status bit 14 (triggered) stuck at 0", T);
    add(rows, {FaultKind::status_bit_stuck, 14, 1}, "status bit 14 (triggered) stuck at 1", T);
    add(rows, {FaultKind::status_bit_stuck, 15, 0}, "status bit 15 (recording) stuck at 0", R);
    add(rows, {FaultKind::status_bit_stuck, 15, 1}, "status bit 15 (recording) stuck at 1", T);
    add_unseen(rows, {FaultKind::wrap_not_sticky}, "wrap bit not sticky",
               "the address test ends at count 2000, the first with bit 13 set; no test clocks on to 4000, where it would clear");
    add(rows, {FaultKind::oscillator_dead}, "oscillator dead", C);
    for (int s = 0; s <= 4; ++s)
        add(rows, {FaultKind::divider_stage_dead, s}, "divider stage /" + std::to_string(2 << s) + " dead", C);
    for (int level : {0, 1})
        for (int b = 0; b <= 12; ++b)
            add(rows, {FaultKind::count_bit_stuck, b, level}, "count bit " + std::to_string(b) + stuck_at(level), level == 0 ? A : R);
    for (int b = 0; b <= 12; ++b)
        add(rows, {FaultKind::count_carry_broken, b}, "count carry broken above bit " + std::to_string(b), A);
    add(rows, {FaultKind::self_counts_twice}, "SELF counts twice", A);
    add(rows, {FaultKind::reset_keeps_count}, "reset keeps count", R);
}

void add_memory(std::vector<FaultRow>& rows) {
    for (int level : {0, 1})
        for (int b = 0; b < 16; ++b)
            add(rows, {FaultKind::memory_data_bit_stuck, b, level}, "memory data bit " + std::to_string(b) + stuck_at(level), M, b >= 8);
    for (int b = 0; b < 15; ++b)
        if (b != 7)  // 7 and 8 sit on different chips
            add(rows, {FaultKind::memory_data_bits_shorted, b, 0, b + 1},
                "memory data bits " + std::to_string(b) + "+" + std::to_string(b + 1) + " shorted", M, b >= 8);
    for (int level : {0, 1})
        for (int l = 0; l <= 12; ++l)
            add(rows, {FaultKind::memory_address_line_stuck, l, level}, "memory address line " + std::to_string(l) + stuck_at(level), M);
    for (int l = 0; l < 12; ++l)
        add(rows, {FaultKind::memory_address_lines_bridged, l, 0, l + 1},
            "memory address lines " + std::to_string(l) + "+" + std::to_string(l + 1) + " bridged", M);
    // Each pass writes one value per address, in both bytes; a cell stuck at the level both
    // passes write there reads back right.
    add(rows, {FaultKind::memory_cell_stuck, 0x0000, 1, 0}, "memory cell 0000 bit 0 stuck at 1", M);
    add(rows, {FaultKind::memory_cell_stuck, 0x0123, 1, 4}, "memory cell 0123 bit 4 stuck at 1", M);
    add(rows, {FaultKind::memory_cell_stuck, 0x0aaa, 0, 5}, "memory cell 0aaa bit 5 stuck at 0", M);
    add(rows, {FaultKind::memory_cell_stuck, 0x1fff, 0, 15}, "memory cell 1fff bit 15 stuck at 0", M, true);
    add_unseen(rows, {FaultKind::memory_cell_stuck, 0x0000, 0, 0}, "memory cell 0000 bit 0 stuck at 0",
               "both passes write 0 to bit 0 of address 0; a cell stuck at the value both patterns put there "
               "(about one cell in four, for each level) reads back right");
    add(rows, {FaultKind::ram_chip_dead, 0}, "RAM chip of the low byte dead", M);
    add(rows, {FaultKind::ram_chip_dead, 1}, "RAM chip of the high byte dead", M, true);
    add(rows, {FaultKind::write_enable_dead}, "memory write enable dead", M);
}

std::vector<FaultRow> build_model() {
    std::vector<FaultRow> rows;
    add_port_pins(rows);
    add_trigger_path(rows);
    add_count_path(rows);
    add_memory(rows);
    return rows;
}

} // namespace

int meant_test(const FaultRow& row, int channel_count) {
    return channel_count == 8 && row.unseen_8_why ? -1 : row.meant_for;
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
        "write enable dead", "reset keeps count"};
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
