#pragma once
// A board behind a recorder: every port access goes on to the board and into the trace, in the
// trace bus's entries. Interrupt masking is passed on unrecorded: the hardware build cannot mask
// interrupts, so the two builds' traces hold port accesses only.
#include <cstdint>
#include <vector>

#include "board/port_bus.h"
#include "platform/ports/trace_bus.h"

namespace jex::porttrap {

class RecordingBus final : public ports::Bus {
public:
    RecordingBus(ports::Bus& board, std::vector<ports::TraceEntry>& trace) : board_(board), trace_(trace) {}
    void write(std::uint16_t address, std::uint8_t value) override {
        board_.write(address, value);
        trace_.push_back(ports::W(address, value));
    }
    std::uint8_t read(std::uint16_t address) override {
        std::uint8_t value = board_.read(address);
        trace_.push_back(ports::R(address, value));
        return value;
    }
    void mask_interrupts(bool masked) override { board_.mask_interrupts(masked); }

private:
    ports::Bus& board_;
    std::vector<ports::TraceEntry>& trace_;
};

} // namespace jex::porttrap
