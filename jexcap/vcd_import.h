#pragma once
// A value change dump sampled at a fixed period into a capture.
#include <string>

#include "jexcap/capture_input.h"
#include "jexcap/vcd_reader.h"

namespace jexcap {

struct ImportOptions {
    double period_us;
    bool has_trigger;
    double trigger_us; // the time of buffer index 4094; default: the dump's first time + 4094 periods
};

// The capture carries the period as oscillator 2 / period MHz with clock code 7, a trigger of
// all don't care, and as valid range the samples whose time lies within the dump: from its
// first timestamp up to, not including, its last (the last marks where the dump ends).
bool sample_dump(const VcdDump& dump, const ImportOptions& options, CaptureImage& image, std::string& error);

} // namespace jexcap
