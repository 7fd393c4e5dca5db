#pragma once
// The names the writers give the channels: the channel names in force, else D0..D15.
#include <string>

namespace jexcap {

// Reads the names file of --names, or JEXLOGIC.NAM where it exists; false with a message when
// a file given by --names cannot be read.
bool load_export_names(std::string& error);
// The channel's name for a VCD signal or a session probe.
std::string signal_name(int channel);

} // namespace jexcap
