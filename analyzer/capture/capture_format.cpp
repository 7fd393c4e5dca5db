/*
 * Converts a capture image to and from the fixed byte layout of a capture file, header settings
 * first and samples after. Both directions use the same offsets, so a field moved for one moves
 * for the other. Encoding writes every field, while decoding overwrites only those the given bytes
 * reach, so the caller must fill the image with usable values beforehand.
 */
#include "analyzer/capture/capture_format.h"

#include <bit>

namespace jex::capture {
namespace {

// Byte offsets of the settings.
constexpr std::size_t kOscillatorAt = 0, kClockCodeAt = 4, kPatternAt = 6, kMaskAt = 8;
constexpr std::size_t kClocksAt = 10, kFirstAt = 12, kLastAt = 14;

// Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
void put16(FileBytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t get16(const std::uint8_t* bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Loads a 16-bit field only when the file holds both of its bytes.
template <typename Word>
void take16(const std::uint8_t* bytes, std::size_t size, std::size_t at, Word& field) {
    // With 7 bytes the clock code at 4 is loaded, but the pattern at 6 needs 8 and keeps its
    // value.
    if (at + 2 <= size) field = static_cast<Word>(get16(bytes, at));
}

} // namespace

void encode(const CaptureImage& image, FileBytes& bytes) {
    // The buffer may hold an earlier file; clearing it keeps old bytes out of places no field
    // covers.
    bytes.fill(0);
    // The float travels as its raw 32 bits in two words, low word first, so no rounding occurs.
    std::uint32_t oscillator = std::bit_cast<std::uint32_t>(image.oscillator_mhz);
    put16(bytes, kOscillatorAt, static_cast<std::uint16_t>(oscillator & 0xFFFF));
    put16(bytes, kOscillatorAt + 2, static_cast<std::uint16_t>(oscillator >> 16));
    put16(bytes, kClockCodeAt, static_cast<std::uint16_t>(image.clock_code));
    put16(bytes, kPatternAt, image.trigger_pattern);
    put16(bytes, kMaskAt, image.trigger_mask);
    put16(bytes, kClocksAt, static_cast<std::uint16_t>(image.trigger_clocks));
    put16(bytes, kFirstAt, static_cast<std::uint16_t>(image.first_valid));
    put16(bytes, kLastAt, static_cast<std::uint16_t>(image.last_valid));
    for (std::size_t i = 0; i < kSampleCount; ++i) put16(bytes, kHeaderSize + 2 * i, image.samples[i]);
}

void decode(const std::uint8_t* bytes, std::size_t size, CaptureImage& image) {
    if (size > kFileSize) size = kFileSize;
    // The oscillator is taken whole or not at all; half of its bits would make an unrelated
    // number.
    if (size >= 4) {
        std::uint32_t oscillator = get16(bytes, kOscillatorAt) | (std::uint32_t{get16(bytes, kOscillatorAt + 2)} << 16);
        image.oscillator_mhz = std::bit_cast<float>(oscillator);
    }
    take16(bytes, size, kClockCodeAt, image.clock_code);
    take16(bytes, size, kPatternAt, image.trigger_pattern);
    take16(bytes, size, kMaskAt, image.trigger_mask);
    take16(bytes, size, kClocksAt, image.trigger_clocks);
    take16(bytes, size, kFirstAt, image.first_valid);
    take16(bytes, size, kLastAt, image.last_valid);
    // A file that ends early replaces the leading samples only, and an odd last byte is ignored.
    for (std::size_t i = 0; i < kSampleCount; ++i) take16(bytes, size, kHeaderSize + 2 * i, image.samples[i]);
}

} // namespace jex::capture
