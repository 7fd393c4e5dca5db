// The one symbol libjexlogic_plot.so exports.
#include "platform/plot/plot_module.h"

extern "C" const jex::plot::PlotModule* jexlogic_plot_module() {
    static const jex::plot::PlotModule module{jex::plot::kPlotModuleVersion, jex::plot::render_with_cairo};
    return &module;
}
