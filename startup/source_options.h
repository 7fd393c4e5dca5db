#pragma once
// The programs' own command-line options for devices of sigrok's device library:
//   analyzer --driver DRIVER[:key=value...]   acquire from that device instead of the board
//   analyzer --scan [--driver DRIVER...]      list the logic analyzers found, then exit
//   analyzer --help
// Any other argument is ignored, as it always was. The diagnostics' self-tests need the board.
namespace jex::startup {

using AttachFunction = void (*)();

// Reads the analyzer's arguments before anything else starts. Returns what run_analyzer is to
// attach: attach_board, or (with --driver) the device in the board's place, whose start-up
// never asks for the board's ports. --scan and --help print and exit; a bad use prints one
// line on stderr and exits with status 2.
AttachFunction analyzer_source(int argc, char** argv);

// The diagnostics started with --driver or --scan: one line on stderr that its self-tests need
// the board, then exit with status 2. Other arguments are ignored.
void refuse_device_options(const char* program_name, int argc, char** argv);

} // namespace jex::startup
