#pragma once
// The capture's samples as VCD, CSV or a session file.
#include <cstdint>
#include <string>

#include "jexcap/capture_input.h"

namespace jexcap {

struct ExportOptions {
    SampleRange range; // not empty
    int channels;      // 8 or 16
};

// A VCD time unit (1, 10 or 100 of s .. fs) and the number of units one sample lasts.
struct Timescale {
    int magnitude;
    const char* unit;
    std::uint64_t ticks_per_sample;
};
// The coarsest unit that holds the period as a whole number; false when the period is absurd.
bool choose_timescale(double period_us, Timescale& scale);

bool export_vcd(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string& error);
bool export_csv(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string& error);
bool export_session(const CaptureImage& image, const ExportOptions& options, std::string& out, std::string& error);

} // namespace jexcap
