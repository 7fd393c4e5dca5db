#pragma once
// Real x86 port I/O at exactly the four configured 8255 addresses.
#include "board/board_config.h"
#include "platform/ports/port_bus.h"

namespace jex::hardware {

// Asks the kernel for the four ports of `ports` (root or CAP_SYS_RAWIO), then drops any raised
// privilege. When access is refused, tells the user, waits for a key and returns a bus on which
// every read gives 0xFF, so captures can still be loaded and viewed.
ports::Bus& open_board_ports(const BoardPorts& ports);

} // namespace jex::hardware
