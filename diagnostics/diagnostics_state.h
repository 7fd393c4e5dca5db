#pragma once
// The diagnostics program's own record: what load_trigger and the control panel consult.
#include <cstdint>

namespace jex::diagnostics {

struct DiagnosticsState {
    std::int16_t trigger_clocks;   // never changed: every load_trigger here ends with clear_stretch
    std::int16_t panel_clock_code; // last clock code chosen with F1 of the panel, 0..7
    std::uint16_t xd_start;        // the panel's XDn value on each entry
};

extern DiagnosticsState state;

void set_start_values();

} // namespace jex::diagnostics
