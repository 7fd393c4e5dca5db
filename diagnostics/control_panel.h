#pragma once
// The low-level control panel: every control line by hand, the XDn latch, both registers read on
// request and SELF driven. Returns on Esc; the board stays as the panel left it.
namespace jex::diagnostics {
void control_panel();
}
