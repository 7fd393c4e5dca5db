#pragma once
// A capture taken from the command line as the file OUT names: a capture file of the analyzer,
// or an export (session, VCD, CSV) as "jexcap export" writes it.
#include <string>

#include "jexcap/capture_input.h"

namespace jexcap {

struct OutputChoice {
    std::string format; // cap, sr, vcd or csv
    int channels;       // 8 or 16, for the exports
    bool all;           // the exports hold all 8192 samples, not only the valid range
};

// Writes the whole file beside its target and renames it into place; false with a message.
bool write_capture_output(const std::string& path, const CaptureImage& image, const OutputChoice& choice, std::string& error);

} // namespace jexcap
