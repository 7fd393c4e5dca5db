#include "board/port_bus.h"

namespace jex::ports {
namespace {
FloatingBus floating_bus;
Bus* current = &floating_bus;
} // namespace

void install_bus(Bus* bus) { current = bus ? bus : &floating_bus; }
Bus& installed_bus() { return *current; }

} // namespace jex::ports

namespace jex {

void port_out(std::uint16_t address, std::uint8_t value) { ports::installed_bus().write(address, value); }
std::uint8_t port_in(std::uint16_t address) { return ports::installed_bus().read(address); }
void disable_interrupts() { ports::installed_bus().mask_interrupts(true); }
void enable_interrupts() { ports::installed_bus().mask_interrupts(false); }

} // namespace jex
