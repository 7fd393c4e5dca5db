// render() in the programs: the plot module is opened on the first picture.
#include <string>

#include "platform/modules/module_loader.h"
#include "platform/plot/plot.h"
#include "platform/plot/plot_module.h"

namespace jex::plot {
namespace {

const PlotModule* plot_module(std::string& reason) {
    return modules::module_table<PlotModule>("jexlogic_plot", "jexlogic_plot_module", false, kPlotModuleVersion, reason);
}

} // namespace

bool render(const PlotRequest& request, Format format, std::string& out, std::string& error) {
    std::string reason;
    const PlotModule* module = plot_module(reason);
    if (!module) {
        error = "plots not built in: " + reason;
        return false;
    }
    return module->render(request, format, out, error);
}

} // namespace jex::plot
