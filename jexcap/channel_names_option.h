#pragma once
// --names FILE: the channel names a conversion carries, in the analyzer's JEXLOGIC.NAM form.
// export reads them (by default JEXLOGIC.NAM of the current directory, where there is one) and
// writes them as signal and probe names; import writes the names of the signals it read there.
#include <string>

namespace jexcap {

void set_names_file(const std::string& path); // "" when the option is not given
const std::string& names_file();

} // namespace jexcap
