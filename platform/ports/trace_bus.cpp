/*
 * Logs bus traffic instead of performing it, and answers reads from bytes queued beforehand.
 * Reads, writes and interrupt changes share one trace, so their relative order can be checked,
 * either entry by entry or as text.
 */
#include "platform/ports/trace_bus.h"

#include <cstdio>

namespace jex::ports {

void TraceBus::write(std::uint16_t address, std::uint8_t value) {
    trace.push_back({Access::write, address, value});
}

std::uint8_t TraceBus::read(std::uint16_t address) {
    std::uint8_t value = fallback;
    if (!reads_.empty()) {
        value = reads_.front();
        reads_.pop_front();
    }
    // Logged after the value is chosen, so the entry shows the byte the caller got, scripted or
    // fallback.
    trace.push_back({Access::read, address, value});
    return value;
}

void TraceBus::mask_interrupts(bool masked) {
    // Address and value are zero so that entries of this kind compare equal.
    trace.push_back({masked ? Access::mask_interrupts : Access::unmask_interrupts, 0, 0});
}

void TraceBus::script_reads(const std::vector<std::uint8_t>& bytes) {
    // Appended behind bytes not yet read, so scripts can be queued in stages.
    reads_.insert(reads_.end(), bytes.begin(), bytes.end());
}

void TraceBus::script_word(std::uint16_t word) {
    // 0x1234 is read as 34, then 12.
    reads_.push_back(static_cast<std::uint8_t>(word & 0xFF));
    reads_.push_back(static_cast<std::uint8_t>(word >> 8));
}

std::string to_string(const TraceEntry& entry) {
    char text[32];
    switch (entry.kind) {
    case Access::write: std::snprintf(text, sizeof text, "W %04x <- %02x", entry.address, entry.value); break;
    case Access::read: std::snprintf(text, sizeof text, "R %04x -> %02x", entry.address, entry.value); break;
    case Access::mask_interrupts: std::snprintf(text, sizeof text, "CLI"); break;
    case Access::unmask_interrupts: std::snprintf(text, sizeof text, "STI"); break;
    }
    return text;
}

std::string to_string(const std::vector<TraceEntry>& trace) {
    std::string out;
    for (const auto& entry : trace) {
        out += to_string(entry);
        out += '\n';
    }
    return out;
}

} // namespace jex::ports
