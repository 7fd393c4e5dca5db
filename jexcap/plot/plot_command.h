#pragma once
// jexcap plot: a picture of a capture's samples as SVG or PNG; its options and the decoder rows
// it draws live here.
#include <string>

#include "jexcap/capture_input.h"
#include "jexcap/plot/plot_options.h"

namespace jexcap {

// The picture of image that options ask for; the exit status, with error set unless it is 0.
// The options' clocks are checked against the capture's valid range here.
int draw_capture(const CaptureImage& image, const PlotOptions& options, std::string& picture, std::string& error);

// argv holds the arguments after "plot"; returns the exit status.
int run_plot(int argc, char** argv);

} // namespace jexcap
