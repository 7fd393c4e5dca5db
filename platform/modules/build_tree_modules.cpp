// Tests, benchmarks and fuzz targets live outside the programs' folder layout; this points the
// module loader at the build tree's modules before main starts.
#include "platform/modules/module_loader.h"

namespace {
const bool pointed = [] {
    jex::modules::set_module_folder(JEXLOGIC_MODULE_BUILD_DIR);
    return true;
}();
} // namespace
