/*
 * Sends port accesses, interrupt masking and time requests through one process-wide pointer to the
 * installed bus. The pointer starts at a static floating bus and returns to it on null, so the
 * free functions need no null check.
 */
#include "board/port_bus.h"

#include <ctime>

namespace jex::ports {
namespace {
FloatingBus floating_bus;
Bus* current = &floating_bus;
} // namespace

std::uint64_t Bus::now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(t.tv_nsec);
}

void Bus::idle(std::uint64_t ns) {
    timespec t{static_cast<time_t>(ns / 1'000'000'000u), static_cast<long>(ns % 1'000'000'000u)};
    // An interrupted nanosleep leaves the remaining time in t, so the next call sleeps only the
    // rest.
    while (nanosleep(&t, &t) != 0) {
    }
}

void install_bus(Bus* bus) { current = bus ? bus : &floating_bus; }
Bus& installed_bus() { return *current; }

} // namespace jex::ports

namespace jex {

void port_out(std::uint16_t address, std::uint8_t value) { ports::installed_bus().write(address, value); }
std::uint8_t port_in(std::uint16_t address) { return ports::installed_bus().read(address); }
void disable_interrupts() { ports::installed_bus().mask_interrupts(true); }
void enable_interrupts() { ports::installed_bus().mask_interrupts(false); }
std::uint64_t bus_time_ns() { return ports::installed_bus().now_ns(); }
void bus_idle(std::uint64_t ns) { ports::installed_bus().idle(ns); }

} // namespace jex
