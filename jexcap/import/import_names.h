#pragma once
// The names of the signals an import put on the channels, written where --names asks.
#include <array>
#include <string>

namespace jexcap {

// Set when the signals are mapped to channels (channel_map.h); "" for a channel without one.
std::array<std::string, 16>& imported_names();

// With --names: writes the names in the analyzer's JEXLOGIC.NAM form (a name that is just the
// channel's number, "D4" on channel 4, is left out). False with a message when it cannot.
bool write_imported_names(std::string& error);

} // namespace jexcap
