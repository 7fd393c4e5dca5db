#pragma once
// jexcap decode: protocol annotations of a capture, printed as sigrok-cli prints them.
#include <string>

namespace jexcap {

// Prints the annotations of a decoder stack over the capture's valid range.
int run_decode(const std::string& capture_path, const std::string& stack, const std::string& annotations,
               int channels, bool samples);

} // namespace jexcap
