#pragma once
#include <string>

#include "jexcap/capture_input.h"

namespace jexcap {

// "key: value" lines describing a capture's settings.
std::string describe(const CaptureImage& image);

} // namespace jexcap
