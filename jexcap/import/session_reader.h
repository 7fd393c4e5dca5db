#pragma once
// Reads a sigrok session file (a zip of version, metadata and logic-N-M chunks, as sigrok-cli
// and PulseView save it) in two steps: the metadata, then the samples streamed to a sink,
// chunk by chunk, through one small buffer.
#include <cstdint>
#include <string>
#include <vector>

#include "jexcap/import/sampler.h"
#include "jexcap/progress.h"

typedef struct zip zip_t;

namespace jexcap {

constexpr int kMaxSessionProbes = 64;

struct SessionInfo {
    double samplerate_hz = 0.0; // 0: the session does not say
    int unitsize = 0;           // bytes a sample
    std::string capturefile;    // the chunks' name
    std::int8_t channel_of_bit[kMaxSessionProbes]; // -1: the bit drives no channel
    std::vector<std::string> notes;                // probes left out
};

// The archive is the caller's; each step returns false with a message.
bool read_session_metadata(zip_t* archive, SessionInfo& info, std::string& error);
// Sample k at time k, in units of tick_us; progress, when given, counts the bytes unpacked.
bool read_session_samples(zip_t* archive, const SessionInfo& info, double tick_us, ChangeSink& sink, std::string& error,
                          Progress* progress = nullptr);

// "200 kHz", "1.25 MHz", "20000000": the rate in Hz; false when it is none of these.
bool parse_samplerate(const std::string& text, double& hz);

} // namespace jexcap
