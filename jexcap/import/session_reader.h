#pragma once
// Reads a sigrok session file (a zip of version, metadata and logic chunks, as sigrok-cli and
// PulseView save it, version 1 or 2) in two steps: the metadata, then the samples streamed to a
// sink chunk by chunk through one small buffer, no further than the sink needs them.
//
// Probe N is bit N - 1 of a sample and channel N - 1 of the capture, whatever its name; bits 16
// and up are left out. The metadata is read as sigrok reads it: "key = value" with or without
// blanks, # comments, units of the sample rate in any case.
#include <cstdint>
#include <string>
#include <vector>

#include "jexcap/import/sampler.h"
#include "jexcap/import/session_archive.h"
#include "jexcap/progress.h"

namespace jexcap {

struct SessionInfo {
    double samplerate_hz = 0.0;     // 0: the session does not say
    int unitsize = 0;               // bytes a sample
    std::string capturefile;        // the chunks' name
    std::uint16_t channel_mask = 0; // the bits of a sample that are probes within the unit
    std::vector<std::string> notes; // probes left out or beyond the unit
    std::string capture_note;       // the words of jexlogic's own key; empty when there is none
};

// Each step returns false with a message.
bool read_session_metadata(SessionArchive& archive, SessionInfo& info, std::string& error);

// What a session may make import unpack: 256 times the file, and never less than 256 MiB
// (under a second of inflating even where zlib is slowest, on one level throughout). Deflate packs at most about 1,000 to 1, so only a
// session of long idle stretches can need more, and only for samples far into it.
struct UnpackLimit {
    std::uint64_t floor = 256ull << 20;
    std::uint64_t ratio = 256;
};
inline constexpr UnpackLimit kUnpackLimit{};

// Sample k at time k, in units of tick_us. Reading stops once the sink has every sample it
// needs. Refused before anything is unpacked: an archive whose members claim more packed bytes
// than it holds (they share them), and a request that means unpacking more than the limit.
// Progress, when given, counts the bytes unpacked.
bool read_session_samples(SessionArchive& archive, const SessionInfo& info, double tick_us, ChangeSink& sink,
                          std::string& error, Progress* progress = nullptr, const UnpackLimit& limit = kUnpackLimit);

// "200 kHz", "1.25 MHz", "2 mhz", "20000000": the rate in Hz; false when it is none of these.
bool parse_samplerate(const std::string& text, double& hz);

} // namespace jexcap
