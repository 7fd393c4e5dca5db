/*
 * Reads a capture file into an image and derives from an image the timing and the sample range
 * that exports need. A file is accepted by its exact length before it is decoded. The header
 * fields are not taken at their word afterwards: sample_timing tests the clock and oscillator, and
 * valid_range clamps the indexes.
 */
#include "jexcap/capture_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "analyzer/analyzer_state.h"

namespace jexcap {

bool read_capture(const std::string& path, CaptureImage& image, std::string& error) {
    // One byte more than a capture, to tell a longer file from an exact one.
    static std::uint8_t probe[jex::capture::kFileSize + 1];
    std::size_t size = 0;
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        error = path + ": is a directory, not a file";
        return false;
    }
    if (jex::capture::read_file_prefix(path.c_str(), probe, sizeof probe, size) != jex::capture::FileResult::ok) {
        error = path + ": cannot open";
        return false;
    }
    if (size != jex::capture::kFileSize) {
        char text[160];
        std::snprintf(text, sizeof text, ": not a capture file (%s%zu bytes, a capture has %zu)",
                      size > jex::capture::kFileSize ? "more than " : "", std::min(size, jex::capture::kFileSize),
                      jex::capture::kFileSize);
        error = path + text;
        return false;
    }
    // Reset so that nothing of an earlier capture remains. The failures above return first and
    // leave the caller's image as it was.
    image = CaptureImage{};
    jex::capture::decode(probe, size, image);
    return true;
}

// The period is in microseconds and the rate in hertz: a divisor of 2 at 10 MHz gives 0.2 and
// 5000000. An external clock has no known rate, so both are 0.
SampleTiming sample_timing(const CaptureImage& image) {
    if (image.clock_code == 1) return {ClockKind::external, 0.0, 0.0};
    const double divisor = jex::analyzer::clock_divisor(image.clock_code);
    const double mhz = image.oscillator_mhz;
    if (divisor == 0.0 || !std::isfinite(mhz) || mhz <= 0.0) return {ClockKind::unknown, 0.0, 0.0};
    return {ClockKind::internal, divisor / mhz, mhz * 1e6 / divisor};
}

std::uint64_t peer_rate_hz(const CaptureImage& image) {
    const SampleTiming timing = sample_timing(image);
    // From 0.5 up the rate rounds to at least 1, so a result of 0 always means no usable rate.
    if (timing.kind != ClockKind::internal || !(timing.rate_hz >= 0.5 && timing.rate_hz < 1e12)) return 0;
    return static_cast<std::uint64_t>(std::llround(timing.rate_hz));
}

// Keeps both ends inside the buffer, but not in order: first may still be greater than last, and
// callers must test for that.
SampleRange valid_range(const CaptureImage& image) {
    const int last_index = static_cast<int>(jex::capture::kSampleCount) - 1;
    return {std::clamp<int>(image.first_valid, 0, last_index), std::clamp<int>(image.last_valid, 0, last_index)};
}

} // namespace jexcap
