#pragma once
// Reads a value change dump in one pass and hands each channel word on as time advances.
// Channels follow ChannelMap; unknown states (x, z) read 0.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jexcap/import/input.h"
#include "jexcap/import/sampler.h"

namespace jexcap {

struct VcdLimits {
    std::int64_t max_timestamp = 1ll << 62; // far beyond any real dump, and small enough to compute with
    int max_width = 1 << 20;                // bits of one vector
    std::size_t max_signals = 10'000'000;
    std::size_t max_id_length = 1024;
};
constexpr VcdLimits kVcdLimits{};

// notes: what the reader left out (signals beyond channel 15), one line each.
bool read_vcd(Input& input, ChangeSink& sink, std::vector<std::string>& notes, std::string& error);

// The same over bytes in memory.
bool read_vcd(std::string_view text, ChangeSink& sink, std::vector<std::string>& notes, std::string& error);

} // namespace jexcap
