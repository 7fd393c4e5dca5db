/*
 * Runs an interactive loop that draws the page, waits for one key and calls the matching table
 * entry, until Esc. The control and SELF lines on the page come from the ControlByte and
 * StrobeByte shadows, while XDn, data and address come from a PanelValues that lives for one
 * visit. Only the F1 clock code outlasts the visit in the shared state.
 */
#include "diagnostics/control_panel.h"

#include <array>

#include "board/registers.h"
#include "console/console.h"
#include "diagnostics/diagnostics_state.h"

namespace jex::diagnostics {
namespace {

// Values of one visit; data and address change only on F8 and F9.
struct PanelValues {
    std::uint16_t xd_value;
    std::uint16_t data_value;
    std::uint16_t address_value;
};

int bit_of(std::uint8_t byte, std::uint8_t mask) { return (byte & mask) ? 1 : 0; }

void draw_page(const PanelValues& values) {
    clear_screen();
    print_formatted("\n\n\n");
    // Shows the select bits at their own position in ControlByte, not shifted down and not taken
    // from panel_clock_code.
    print_formatted("\t\t\tF1  - clock select S0,S1,S2 %02x\n", ControlByte & control::CLOCK_SELECT);
    print_formatted("\t\t\tF2  - STCH  %d\n", bit_of(ControlByte, control::STCH));
    print_formatted("\t\t\tF3  - DIR   %d\n", bit_of(ControlByte, control::DIR));
    print_formatted("\t\t\tF4  - WR*   %d\n", bit_of(ControlByte, control::WR_N));
    print_formatted("\t\t\tF5  - TRIG  %d\n", bit_of(ControlByte, control::TRIG));
    print_formatted("\t\t\tF6  - MR*   %d\n", bit_of(ControlByte, control::MR_N));
    print_formatted("\t\t\tF7  - XDn  %02x\n", values.xd_value);
    print_formatted("\t\t\tF8  - data %04x\n", values.data_value);
    print_formatted("\t\t\tF9  - address %04x\n", values.address_value);
    print_formatted("\t\t\tF10 - SELF %d\n", bit_of(StrobeByte, strobe::SELF));
    print_formatted("\t\t\tESC - EXIT\n");
}

// F1 steps from the panel's own code, not from what a self-test left in the shadow.
void next_clock(PanelValues&) {
    // The mask wraps the code within 0..7: after 7, 8 & 7 gives 0.
    state.panel_clock_code = static_cast<std::int16_t>((state.panel_clock_code + 1) & 7);
    set_clock_select(state.panel_clock_code);
}

void toggle_stretch(PanelValues&) { (ControlByte & control::STCH) ? clear_stretch() : set_stretch(); }
// WR* and MR* are active low, so a set bit means the line is inactive and the toggle activates it.
void toggle_write(PanelValues&) { (ControlByte & control::WR_N) ? enable_write() : disable_write(); }
void toggle_reset(PanelValues&) { (ControlByte & control::MR_N) ? assert_reset() : release_reset(); }
void toggle_self(PanelValues&) { (StrobeByte & strobe::SELF) ? self_clock_low() : self_clock_high(); }

// latch_control takes no argument, so the shadow must hold the new bit before the call.
void flip_and_latch(std::uint8_t bit) {
    ControlByte = static_cast<std::uint8_t>(ControlByte ^ bit);
    latch_control();
}
void toggle_dir(PanelValues&) { flip_and_latch(control::DIR); }
void toggle_trig(PanelValues&) { flip_and_latch(control::TRIG); }

// A rejected entry keeps the old value and is latched all the same.
void enter_xd(PanelValues& values) {
    print_formatted("enter value : ");
    read_input_hex(values.xd_value);
    // Only the low byte is latched: 0x1234 would put 0x34 on XDn.
    latch_xd(static_cast<std::uint8_t>(values.xd_value & 0xFF));
}

void refresh_data(PanelValues& values) { values.data_value = read_data(); }
void refresh_address(PanelValues& values) { values.address_value = read_address(); }

// Actions share one signature so that the table can hold them; those that need no values ignore
// the parameter.
struct PanelKey {
    KeyCode key;
    void (*action)(PanelValues&);
};

constexpr std::array<PanelKey, 10> kPanelKeys = {{
    {key::F1, next_clock},
    {key::F2, toggle_stretch},
    {key::F3, toggle_dir},
    {key::F4, toggle_write},
    {key::F5, toggle_trig},
    {key::F6, toggle_reset},
    {key::F7, enter_xd},
    {key::F8, refresh_data},
    {key::F9, refresh_address},
    {key::F10, toggle_self},
}};

constexpr std::uint8_t kEscChar = 0x1B;

} // namespace

void control_panel() {
    PanelValues values;
    // Shown only: entering the panel latches nothing, and XDn changes when F7 is used.
    values.xd_value = state.xd_start;
    values.data_value = read_data();
    values.address_value = read_address();
    for (;;) {
        draw_page(values);
        KeyCode k = read_key();
        if (key::character(k) == kEscChar) return;
        // A key without an entry does nothing except cause a redraw.
        for (const auto& entry : kPanelKeys) {
            if (entry.key == k) {
                entry.action(values);
                break;
            }
        }
    }
}

} // namespace jex::diagnostics
