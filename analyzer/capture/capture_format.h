#pragma once
// The capture file's bytes: a 512-byte little-endian header (settings, then a zero reserved
// block) and the 8192 sample words. Free of the console and of the analyzer's state, so tools
// outside the analyzer read and write the same files.
#include <array>
#include <cstddef>
#include <cstdint>

#include "analyzer/capture/safe_file.h"

namespace jex::capture {

constexpr std::size_t kSampleCount = 8192;
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kFieldsSize = 16; // the settings; the rest of the header is reserved
constexpr std::size_t kFileSize = kHeaderSize + 2 * kSampleCount; // 16,896

// One capture with its settings, in file order.
struct CaptureImage {
    float oscillator_mhz;
    std::int16_t clock_code;
    std::uint16_t trigger_pattern;
    std::uint16_t trigger_mask;
    std::int16_t trigger_clocks;
    std::int16_t first_valid; // kept as stored: readers bound them before indexing
    std::int16_t last_valid;
    std::array<std::uint16_t, kSampleCount> samples;
};

using FileBytes = std::array<std::uint8_t, kFileSize>;

// The whole file; the reserved block is always zero.
void encode(const CaptureImage& image, FileBytes& bytes);

// Reads the first size bytes (at most kFileSize count) over image. A field or sample that the
// bytes do not hold in full keeps its value, so a short file loads what it has.
void decode(const std::uint8_t* bytes, std::size_t size, CaptureImage& image);

} // namespace jex::capture
