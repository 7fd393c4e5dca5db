#pragma once
// "jexcap plot": a picture of a capture's samples as SVG or PNG.
namespace jexcap {

// argv holds the arguments after "plot"; returns the exit status.
int run_plot(int argc, char** argv);

} // namespace jexcap
