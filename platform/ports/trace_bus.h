#pragma once
// Test backend: records every access in order; reads answer from a scripted queue.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "board/port_bus.h"

namespace jex::ports {

enum class Access : std::uint8_t { write, read, mask_interrupts, unmask_interrupts };

struct TraceEntry {
    Access kind;
    std::uint16_t address;
    std::uint8_t value;
    bool operator==(const TraceEntry&) const = default;
};

std::string to_string(const TraceEntry& entry);
std::string to_string(const std::vector<TraceEntry>& trace);

class TraceBus final : public Bus {
public:
    void write(std::uint16_t address, std::uint8_t value) override;
    std::uint8_t read(std::uint16_t address) override;
    void mask_interrupts(bool masked) override;
    // Time stands still but for idle waits, which pass at once and are not recorded.
    std::uint64_t now_ns() override { return idle_ns; }
    void idle(std::uint64_t ns) override { idle_ns += ns; }
    std::uint64_t idle_ns = 0;

    // Reads take the next scripted byte; when the script is empty they give `fallback`.
    void script_reads(const std::vector<std::uint8_t>& bytes);
    void script_word(std::uint16_t word); // low byte then high byte, as the board delivers them
    std::uint8_t fallback = 0xFF;

    std::vector<TraceEntry> trace;
    void clear() { trace.clear(); }

private:
    std::deque<std::uint8_t> reads_;
};

// A write entry and a read entry, for writing expected sequences compactly.
constexpr TraceEntry W(std::uint16_t address, std::uint8_t value) { return {Access::write, address, value}; }
constexpr TraceEntry R(std::uint16_t address, std::uint8_t value) { return {Access::read, address, value}; }

} // namespace jex::ports
