#pragma once
// The module's side of scan_devices (sigrok.h).
#include <string>
#include <vector>

namespace jex::sigrok {

// One line per logic analyzer found; `text` is a driver argument, or empty for every driver.
// True when the scan ran (`reason` then says why nothing was found, if nothing was).
bool scan_logic_analyzers(const std::string& text, std::vector<std::string>& lines, std::string& reason);

} // namespace jex::sigrok
