#pragma once
// What the plot module (libjexlogic_plot.so, the cairo adapter) hands the program that opens
// it: the render function, behind a version both were built with.
#include "platform/plot/plot.h"

namespace jex::plot {

constexpr int kPlotModuleVersion = 1;

using RenderFunction = bool (*)(const PlotRequest& request, Format format, std::string& out, std::string& error);

struct PlotModule {
    int version;
    RenderFunction render;
};

// The module's side of render().
bool render_with_cairo(const PlotRequest& request, Format format, std::string& out, std::string& error);

} // namespace jex::plot

#define JEXLOGIC_MODULE_EXPORT __attribute__((visibility("default")))
// The module's one exported symbol.
extern "C" JEXLOGIC_MODULE_EXPORT const jex::plot::PlotModule* jexlogic_plot_module();
