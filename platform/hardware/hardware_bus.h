#pragma once
// Real x86 port I/O at exactly the four configured 8255 addresses.
#include "board/board_config.h"
#include "board/port_bus.h"

namespace jex::hardware {

// Asks the kernel for the four ports of `ports` (root or CAP_SYS_RAWIO) with the privilege
// suspended at start-up raised again for the request alone, then drops every raised right for
// good, granted or not. Returns the bus that reaches them, or nullptr when the kernel refused access; the
// caller decides what the user is told.
ports::Bus* open_board_ports(const BoardPorts& ports);

} // namespace jex::hardware
