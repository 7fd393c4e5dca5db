// Start-up of the comparison programs: the simboard build's attach_board, with every port
// access recorded on the way to the simulated board and written at exit to the file named by
// JEX_PORT_TRACE, in the trace bus's text form. Linked only into test programs, beside the
// real start_terminal and each program's own main.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/board_config.h"
#include "platform/ports/trace_bus.h"
#include "platform/simboard/simboard.h"
#include "startup/startup.h"
#include "tools/porttrap/recording_bus.h"

namespace jex::startup {
namespace {

// Every port access of the run, written out at exit.
std::vector<ports::TraceEntry> trace;

void write_trace() {
    const char* path = std::getenv("JEX_PORT_TRACE");
    if (!path) return;
    if (std::FILE* out = std::fopen(path, "w")) {
        std::string text = ports::to_string(trace);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
}

} // namespace

void claim_board_ports() {}
void put_rights_aside() {}

void attach_board() {
    static simboard::SimBoard board(board_config, board_ports);
    static porttrap::RecordingBus bus(board, trace);
    std::atexit(write_trace);
    ports::install_bus(&bus);
}

} // namespace jex::startup
