#pragma once
// The screen F8 opens on: what the repeat does, and the channels on which a capture that
// differs from the one before holds it.
#include <cstdint>

namespace jex::analyzer {

// False when Esc goes back to the menu; else the channels watched (0: none, the repeat never
// holds by itself). The entry is kept for the next F8.
bool ask_repeat_channels(std::uint16_t& watched);

} // namespace jex::analyzer
