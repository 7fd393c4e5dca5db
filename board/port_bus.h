#pragma once
// The port bus: byte-wide I/O at an address, and the processor's interrupt mask. System code
// calls the free functions; main or a test fixture installs the backend once.
#include <cstdint>

namespace jex::ports {

class Bus {
public:
    virtual ~Bus() = default;
    virtual void write(std::uint16_t address, std::uint8_t value) = 0;
    virtual std::uint8_t read(std::uint16_t address) = 0;
    // Masks (true) or unmasks (false) hardware interrupts around a timing-critical window.
    virtual void mask_interrupts(bool masked) { (void)masked; }
    // The time the board lives in, in nanoseconds from an arbitrary start: the machine's
    // monotonic clock for a real board, simulated time for a simulated one.
    virtual std::uint64_t now_ns();
    // Lets time pass without touching a port, for waits that need not look at the board all
    // the time: a real board's clocks run on while the process sleeps.
    virtual void idle(std::uint64_t ns);
};

// A bus on which nothing answers: reads give 0xFF, writes vanish.
class FloatingBus final : public Bus {
public:
    void write(std::uint16_t, std::uint8_t) override {}
    std::uint8_t read(std::uint16_t) override { return 0xFF; }
};

// Installs the backend every port access goes to (not owned). nullptr restores the floating bus.
void install_bus(Bus* bus);
Bus& installed_bus();

} // namespace jex::ports

namespace jex {

void port_out(std::uint16_t address, std::uint8_t value);
std::uint8_t port_in(std::uint16_t address);
void disable_interrupts();
void enable_interrupts();
// The installed bus's time and its idle wait (see Bus::now_ns, Bus::idle).
std::uint64_t bus_time_ns();
void bus_idle(std::uint64_t ns);

} // namespace jex
