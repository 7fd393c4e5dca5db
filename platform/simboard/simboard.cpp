#include "platform/simboard/simboard.h"

namespace jex::simboard {

struct SimBoardState {
    BoardConfig config;
    BoardPorts ports;
};

SimBoard::SimBoard(const BoardConfig& config, const BoardPorts& ports)
    : state_(std::make_unique<SimBoardState>(SimBoardState{config, ports})) {}
SimBoard::~SimBoard() = default;
void SimBoard::write(std::uint16_t, std::uint8_t) {}
std::uint8_t SimBoard::read(std::uint16_t) { return 0xFF; }
void SimBoard::mask_interrupts(bool) {}
void SimBoard::inject(const Fault&) {}
void SimBoard::clear_faults() {}
std::uint64_t SimBoard::elapsed_ns() const { return 0; }
std::uint16_t SimBoard::status_word() const { return 0; }
std::uint8_t SimBoard::control_register() const { return 0; }
std::uint8_t SimBoard::port_c() const { return 0; }
std::uint16_t SimBoard::memory_word(int) const { return 0; }
std::uint16_t signal_inputs(std::uint64_t, int) { return 0; }
const char* uart_text() { return ""; }

} // namespace jex::simboard
