#pragma once
// The board a capture from the command line runs on: the simulated board of the default build,
// or the real board's four ports in a build for one, claimed as the programs claim them.
#include <string>

namespace jexcap {

// First thing in main. A build for a real board puts any raised right (set-user-ID root, a file
// capability) aside at once; a capture on the board then reads JEXLOGIC.CFG with the user's own
// rights, asks the kernel for its four ports and drops every right for good, before anything
// else of the user's is looked at; every other command drops them at once. Other builds: nothing.
void claim_capture_board(int argc, char** argv);

// JEXLOGIC.CFG of the current directory, read once (with a claim, read there); false when it
// could not be opened and the defaults are in force.
bool read_capture_config();

// The board's bus installed at the configured ports and the 8255 in run mode. False with a
// reason when the kernel refused the ports.
bool attach_capture_board(std::string& reason);

} // namespace jexcap
