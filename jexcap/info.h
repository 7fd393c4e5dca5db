#pragma once
// jexcap info: a capture's settings, as the other commands and the analyzer read them.
#include <string>

#include "jexcap/capture_input.h"

namespace jexcap {

// "key: value" lines describing a capture's settings.
std::string describe(const CaptureImage& image);

// jexcap info: those lines on standard output.
int run_info(const std::string& capture_path);

} // namespace jexcap
