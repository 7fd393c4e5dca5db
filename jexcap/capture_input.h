#pragma once
// A capture file read whole, and the facts about it every output needs.
#include <cstdint>
#include <string>

#include "analyzer/capture/capture_format.h"

namespace jexcap {

using jex::capture::CaptureImage;

// Reads a capture file; unlike the analyzer, a file of the wrong size is refused.
bool read_capture(const std::string& path, CaptureImage& image, std::string& error);

enum class ClockKind { internal, external, unknown };

struct SampleTiming {
    ClockKind kind;
    double period_us;  // internal clocks only
    double rate_hz;    // internal clocks only
};

// Internal clocks need a finite positive oscillator frequency; otherwise the kind is unknown.
SampleTiming sample_timing(const CaptureImage& image);

// The sample rate other tools are told, in whole hertz as session files and sigrok-cli's VCDs
// carry it: an internal clock's rate rounded, when it lies between 1 Hz and 1 THz; else 0 (an
// external or unknown clock, or an oscillator value no real board has).
std::uint64_t peer_rate_hz(const CaptureImage& image);

// The samples an export covers: the valid range bounded to the buffer, or all of it.
struct SampleRange {
    int first;
    int last; // first > last: empty
};
SampleRange valid_range(const CaptureImage& image);
inline SampleRange whole_buffer() { return {0, static_cast<int>(jex::capture::kSampleCount) - 1}; }

constexpr int kTriggerIndex = 4094; // clock 0

} // namespace jexcap
