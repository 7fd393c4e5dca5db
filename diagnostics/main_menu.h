#pragma once
// Start-up and the function-key menu of the diagnostics program.
namespace jex::diagnostics {

// One pass per key until F10, which returns.
void main_menu();

// Start values, configuration, the board backend (attach_board may be null: a test has
// installed its own bus), run mode, then the menu. Returns on F10.
void run_diagnostics(void (*attach_board)());

} // namespace jex::diagnostics
