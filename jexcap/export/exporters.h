#pragma once
// The capture's samples as VCD, CSV or a session file.
#include <cmath>
#include <cstdint>
#include <string>

#include "jexcap/capture_input.h"

namespace jexcap {

struct ExportOptions {
    SampleRange range; // not empty
    int channels;      // 8 or 16
};

// A VCD time unit as sigrok-cli's VCD output picks it for a rate: the next power of ten at or
// above the rate, in ticks a second, and up to 100 times finer while a sample is not a whole
// number of ticks. Each sample's time is then rounded on its own, so a reader that samples
// every tick makes at most 1000 samples of one.
struct VcdTimescale {
    double ticks_per_second; // a power of ten from 1 to 1e15
    double rate_hz;          // samples a second
};
// For a peer rate (peer_rate_hz); 0 (no rate) gives one microsecond a sample.
VcdTimescale vcd_timescale(std::uint64_t rate_hz);
// "100 ps", "1 us": the unit as $timescale writes it.
std::string vcd_timescale_text(const VcdTimescale& scale);
// The tick at which sample k (counted from the first sample written) begins.
inline std::int64_t vcd_sample_tick(std::int64_t k, const VcdTimescale& scale) {
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(k) / scale.rate_hz * scale.ticks_per_second));
}

bool export_vcd(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string& error);
bool export_csv(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string& error);
bool export_session(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string& error);
// The writer of a format: "csv", "sr", else VCD.
bool export_as(const std::string& format, const CaptureImage& image, const ExportOptions& options, std::string& out,
               std::string& error);

} // namespace jexcap
