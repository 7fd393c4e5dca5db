#pragma once
// Protocol decoding of a capture through sigrok's decoder library. One call decodes the valid
// range of a sample buffer with a decoder stack written as sigrok-cli writes it
// ("uart:rx=D4:baudrate=115200", stacked with commas) and returns the annotations, filtered as
// sigrok-cli's -A filters them. The decoder library lives in a module of its own
// (libjexlogic_decode.so), opened and started on the first call only.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jex::decode {

struct Annotation {
    int first_sample;     // buffer indices, as the decoder placed the annotation
    int last_sample;
    int row;              // index of the decoder's annotation row; -1 for a class in no row
    std::string text;     // the longest form the decoder offers
    std::string decoder;  // decoder id: "uart"
    std::string instance; // instance id as sigrok-cli prints it: "uart-1"
    std::string row_name; // "rx-data"; the annotation class id for a class in no row
};

struct DecodeResult {
    std::vector<Annotation> annotations; // in the order the decoders produced them
    std::string error;                   // empty when the decode ran; a one-line reason otherwise
};

// samples holds the whole buffer; [first_valid, last_valid] is decoded (an empty or reversed
// range decodes to nothing once the stack checks out). Channels D0..D(channel_count-1) may be
// used. samplerate_hz 0 means none (external clock): decoders that need a rate are refused.
// annotation_filter is sigrok-cli's -A text; empty shows every annotation of the stack.
DecodeResult decode(std::string_view stack, std::string_view annotation_filter, std::span<const std::uint16_t> samples,
                    int first_valid, int last_valid, int channel_count, double samplerate_hz);

// False when the decode module is not there (a build without the decoder library, a module not
// installed or refused): decode then always answers decoding_missing().
bool decoding_built_in();
// Why decoding is not there, in one line: "protocol decoding not built in", or the reason
// modules are refused in this run.
std::string decoding_missing();

} // namespace jex::decode
