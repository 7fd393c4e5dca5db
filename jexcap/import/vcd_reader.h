#pragma once
// Reads a value change dump in one pass and hands each channel word on as time advances.
// Channels follow ChannelMap; unknown states (x, z) read 0.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "jexcap/import/input.h"
#include "jexcap/import/sampler.h"

namespace jexcap {

struct VcdLimits {
    std::int64_t max_timestamp = 1ll << 62; // far beyond any real dump, and small enough to compute with
    int max_width = 1 << 20;                // bits of one vector
    std::size_t max_id_length = 1024;
    std::size_t max_table_bytes = 64u << 20; // the identifiers and their table: over a million signals
    std::size_t max_note_bytes = 1u << 20;   // jexlogic-capture comments
};
constexpr VcdLimits kVcdLimits{};

// What the header tells before the changes begin.
struct VcdHeader {
    double tick_us = 0.0;
    std::string capture_note; // the words of jexlogic-capture comments; empty when there are none
    double stated_rate_hz = 0.0; // sigrok-cli's "Acquisition with N/M channels at 24 MHz"; 0: none
};
// After the header, prepare() gives the sink for the changes (or null, with its message in error).
using VcdPrepare = std::function<ChangeSink*(const VcdHeader& header, std::string& error)>;

// notes: what the reader left out (signals beyond channel 15), one line each. A dump with a
// jexlogic-capture comment is one of ours: its signals take channels in the order declared.
bool read_vcd(Input& input, const VcdPrepare& prepare, std::vector<std::string>& notes, std::string& error);
bool read_vcd(Input& input, ChangeSink& sink, std::vector<std::string>& notes, std::string& error);

// The same over bytes in memory.
bool read_vcd(std::string_view text, ChangeSink& sink, std::vector<std::string>& notes, std::string& error);

} // namespace jexcap
