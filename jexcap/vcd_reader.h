#pragma once
// Reads a value change dump into a list of channel words, one per timestamp.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jexcap {

struct VcdDump {
    double tick_us = 0.0;               // one time unit of the file, in microseconds
    std::vector<std::uint64_t> times;   // strictly increasing
    std::vector<std::uint16_t> words;   // the 16 channels after the changes at times[i]
    std::vector<std::string> notes;     // what the reader left out (signals beyond channel 15)
};

// Channels: when every signal is one bit wide and named with a distinct number 0..15 at its end
// (D4, ch12, probe_3), the number is the channel; otherwise signals take channels in the order
// they are declared, a vector one channel per bit from its lowest. Unknown states (x, z) read 0.
bool read_vcd(std::string_view text, VcdDump& dump, std::string& error);

// Largest timestamp accepted; far beyond any real dump, and small enough to compute with.
constexpr std::uint64_t kMaxTimestamp = 1ull << 62;

} // namespace jexcap
