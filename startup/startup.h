#pragma once
// What main does around a program's own start-up: the board's ports claimed, the terminal as
// console, and (once the configuration is read) the board backend.
#include "startup/board_claim.h" // put_rights_aside, and the claim without the terminal

namespace jex::startup {

// First thing in main. A build for a real board puts any raised right (set-user-ID root, a file
// capability) aside at once, reads JEXLOGIC.CFG with the user's own rights, asks the kernel for
// the configured ports and drops every right for good: before the terminal is set up, before
// any library starts and before any other program runs. In a run with raised rights only a port
// map that root lists (/etc/jexlogic/ports) is asked for, and nothing of the user's may run or
// load afterwards (no decoding, no outside program). What the user must be told (the
// configuration notice, a refusal) comes later, where it always has. Other builds: nothing.
void claim_board_ports();

// Installs the terminal console for the rest of the run. Without a terminal on stdin and
// stdout, prints one line on stderr and exits with status 2.
void start_terminal(const char* program_name);

// Installs the board backend chosen at build time at the addresses of board_ports, for the
// oscillator and channel count of board_config: the simulated board, or the real ports claimed
// at start-up (a refusal is told here, with a key to go on, and every read then gives 0xFF).
void attach_board();

} // namespace jex::startup
