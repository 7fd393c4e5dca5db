#pragma once

namespace jex::analyzer {

// Start-up (state, configuration, sample period, board) and the menu loop; returns on F10.
void run_analyzer();
// The menu loop alone, for tests that set up the state themselves; returns on F10.
void main_menu();
void show_info();

} // namespace jex::analyzer
