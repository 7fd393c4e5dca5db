#pragma once
// The analyzer: start-up and the main menu here; each part in a folder of its own (setup,
// acquire, listing, timing, search, views, capture).

namespace jex::analyzer {

// Start-up (state, configuration, sample period, board) and the menu loop; returns on F10.
// attach_board, when given, installs the port bus once the configuration is known.
void run_analyzer(void (*attach_board)() = nullptr);
// The menu loop alone, for tests that set up the state themselves; returns on F10.
void main_menu();
void show_info();

} // namespace jex::analyzer
