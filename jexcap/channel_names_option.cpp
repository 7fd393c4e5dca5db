/*
 * Keeps one path in process-wide state; readers see the last one set.
 */
#include "jexcap/channel_names_option.h"

namespace jexcap {
namespace {
std::string option;
}

void set_names_file(const std::string& path) { option = path; }
const std::string& names_file() { return option; }

} // namespace jexcap
