#pragma once
// A decoder stack's annotations of a capture as rows of labelled boxes for a plot.
#include <string>
#include <vector>

#include "jexcap/capture_input.h"
#include "platform/plot/plot.h"

namespace jexcap {

// Decodes the capture's valid range with stack (and sigrok-cli's -A filter, empty for every
// annotation). Each decoder row becomes one plot row, placed under the plotted channel of the
// stack that comes last in channels. False with a message when the stack does not decode.
bool decoded_rows(const CaptureImage& image, const std::string& stack, const std::string& filter,
                  const std::vector<int>& channels, std::vector<jex::plot::AnnotationRow>& rows, std::string& error);

} // namespace jexcap
