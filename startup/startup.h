#pragma once
// What main does before a program's own start-up: the terminal as console, and (after the
// configuration is read) the board backend at the configured ports.
namespace jex::startup {

// Suspends any raised privilege of a hardware install (until attach_board), then installs the
// terminal console for the rest of the run. Without a terminal on stdin and
// stdout, prints one line on stderr and exits with status 2.
void start_terminal(const char* program_name);

// Installs the board backend chosen at build time (simulated board, or real ports) at the
// addresses of board_ports, for the oscillator and channel count of board_config.
void attach_board();

} // namespace jex::startup
