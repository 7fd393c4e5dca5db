#pragma once
// What the decode module (libjexlogic_decode.so, the decoder library's adapter) hands the
// program that opens it: the decode function, behind a version both were built with.
#include "platform/decode/decode.h"

namespace jex::decode {

constexpr int kDecodeModuleVersion = 1;

using DecodeFunction = DecodeResult (*)(std::string_view stack, std::string_view annotation_filter,
                                        std::span<const std::uint16_t> samples, int first_valid, int last_valid,
                                        int channel_count, double samplerate_hz);

struct DecodeModule {
    int version;
    DecodeFunction decode;
};

// The module's side of decode().
DecodeResult decode_with_library(std::string_view stack, std::string_view annotation_filter,
                                 std::span<const std::uint16_t> samples, int first_valid, int last_valid,
                                 int channel_count, double samplerate_hz);

} // namespace jex::decode

#define JEXLOGIC_MODULE_EXPORT __attribute__((visibility("default")))
// The module's one exported symbol.
extern "C" JEXLOGIC_MODULE_EXPORT const jex::decode::DecodeModule* jexlogic_decode_module();
