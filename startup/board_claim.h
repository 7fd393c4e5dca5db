#pragma once
// The board's side of start-up, free of the terminal, so that a program without one (a capture
// from the command line) claims the ports and attaches the board as the programs do. startup.h
// builds the programs' start-up on it.
#include <string>

namespace jex::startup {

// The very first call of a main that looks at its arguments before claiming the ports: a build
// for a real board puts any raised right aside, so that not even the arguments are read with it
// (claim_ports does it itself where it comes first). Other builds: nothing.
void put_rights_aside();

// A build for a real board: the rights aside; in a run with raised rights no module loads and
// the variables through which the loader, Python or the device library take code from the
// user are gone; JEXLOGIC.CFG read ahead with the user's own rights; the ports asked for (only
// a map that root lists, with raised rights); every right dropped for good. Other builds:
// nothing.
void claim_ports();

// Every raised right dropped for good, no port asked for: a run that needs no board.
void drop_rights();

// The board backend of the build: the simulated board, or the ports claimed (claimed now if
// they were not). False, with a line that says why (empty where the kernel simply refused), when
// the ports were refused; nothing is installed then.
bool attach_board_quietly(std::string& why);

} // namespace jex::startup
