#pragma once
// The programs' simulated board: its idle waits take real time, as a real board's do, so that a
// wait that lasts (a trigger that never comes) holds no core. The board meanwhile lives a
// twentieth of that time: simulating a recording board costs CPU for every clock (a sixth of a
// core at 20 MHz, were it to keep up with the clock on the wall). Every pattern its signals
// hold comes round within 2 ms of the board's time, inside the quick looks of a wait, so a
// capture seldom gets that far.
#include "board/port_bus.h"
#include "platform/simboard/simboard.h"

namespace jex::startup {

class PacedBoard final : public ports::Bus {
public:
    static constexpr std::uint64_t kBoardShare = 20; // real time per unit of the board's time

    explicit PacedBoard(simboard::SimBoard& board) : board_(board) {}
    void write(std::uint16_t address, std::uint8_t value) override { board_.write(address, value); }
    std::uint8_t read(std::uint16_t address) override { return board_.read(address); }
    void mask_interrupts(bool masked) override { board_.mask_interrupts(masked); }
    std::uint64_t now_ns() override { return board_.now_ns(); }
    void idle(std::uint64_t ns) override {
        board_.idle(ns / kBoardShare);
        Bus::idle(ns);
    }

private:
    simboard::SimBoard& board_;
};

} // namespace jex::startup
