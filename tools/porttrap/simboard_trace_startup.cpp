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
#include "startup/privilege_hold.h"
#include "startup/startup.h"

namespace jex::startup {
namespace {

// Port accesses only: the hardware build cannot mask interrupts, so those calls are passed on
// to the board but have no line in the trace.
class RecordingBus final : public ports::Bus {
public:
    explicit RecordingBus(ports::Bus& board) : board_(board) {}
    void write(std::uint16_t address, std::uint8_t value) override {
        board_.write(address, value);
        trace.push_back(ports::W(address, value));
    }
    std::uint8_t read(std::uint16_t address) override {
        std::uint8_t value = board_.read(address);
        trace.push_back(ports::R(address, value));
        return value;
    }
    void mask_interrupts(bool masked) override { board_.mask_interrupts(masked); }
    std::vector<ports::TraceEntry> trace;

private:
    ports::Bus& board_;
};

RecordingBus* recording = nullptr;

void write_trace() {
    const char* path = std::getenv("JEX_PORT_TRACE");
    if (!recording || !path) return;
    if (std::FILE* out = std::fopen(path, "w")) {
        std::string text = ports::to_string(recording->trace);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
}

} // namespace

void hold_back_privileges() {}

void attach_board() {
    static simboard::SimBoard board(board_config, board_ports);
    static RecordingBus bus(board);
    recording = &bus;
    std::atexit(write_trace);
    ports::install_bus(&bus);
}

} // namespace jex::startup
