#pragma once
// Shared by the capture tests: a console fixture in a scratch directory, and file helpers.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "analyzer/analyzer_state.h"
#include "analyzer/capture/capture_format.h"
#include "board/board_config.h"
#include "tests/support/fixtures.h"

namespace jex::testing {

class CaptureTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        analyzer::set_start_values();
        analyzer::update_sample_period();
    }
    ScratchDir dir;
};

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
    std::vector<std::uint8_t> out(std::filesystem::file_size(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) {
        out.resize(std::fread(out.data(), 1, out.size(), f));
        std::fclose(f);
    }
    return out;
}

inline void write_bytes(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// A capture whose every field and sample differs from the start-up state.
inline capture::CaptureImage distinct_image() {
    capture::CaptureImage image{};
    image.oscillator_mhz = 25.0f;
    image.clock_code = 4;
    image.trigger_pattern = 0x12A5;
    image.trigger_mask = 0x3400;
    image.trigger_clocks = 2;
    image.first_valid = 100;
    image.last_valid = 8000;
    for (std::size_t i = 0; i < capture::kSampleCount; ++i) image.samples[i] = static_cast<std::uint16_t>(0xA000 + i * 7);
    return image;
}

inline std::vector<std::uint8_t> file_of(const capture::CaptureImage& image) {
    capture::FileBytes bytes;
    capture::encode(image, bytes);
    return {bytes.begin(), bytes.end()};
}

// A file's bytes as text, for files the tests wrote as text.
inline std::string contents(const std::filesystem::path& file) {
    auto bytes = read_bytes(file);
    return {bytes.begin(), bytes.end()};
}

// How many entries a folder holds: a save that left a temporary file behind shows here.
inline std::size_t entries(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

// The file a save of the current state writes.
inline std::vector<std::uint8_t> file_of_state() {
    const auto& s = analyzer::state;
    capture::CaptureImage image{board_config.oscillator_mhz, s.clock_code, s.trigger_pattern, s.trigger_mask,
                                s.trigger_clocks, s.first_valid, s.last_valid, s.samples};
    return file_of(image);
}

} // namespace jex::testing
