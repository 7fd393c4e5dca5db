#pragma once
// The board a capture from the command line runs on, claimed and attached by the programs' own
// start-up (startup/board_claim.h): the simulated board of the default build, or the real
// board's four ports in a build for one.
#include <string>

namespace jexcap {

// First thing in main. A build for a real board puts any raised right (set-user-ID root, a file
// capability) aside at once; a capture on the board then claims the ports as the programs do
// (JEXLOGIC.CFG read with the user's own rights, only a port map root lists asked for with
// raised rights, every right dropped for good) before any other argument is looked at; every
// other command drops the rights at once. Other builds: nothing.
void claim_capture_board(int argc, char** argv);

// JEXLOGIC.CFG of the current directory, read once (or as the claim read it); false when it
// could not be opened and the defaults are in force.
bool read_capture_config();

// The board's bus installed at the configured ports and the 8255 in run mode. False with a
// reason when the ports were refused.
bool attach_capture_board(std::string& reason);

} // namespace jexcap
