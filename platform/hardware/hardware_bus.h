#pragma once
// Real x86 port I/O at exactly the four configured 8255 addresses.
#include "board/board_config.h"
#include "board/port_bus.h"

namespace jex::hardware {

struct PortAccess {
    ports::Bus* bus;       // the bus at the four ports, or nullptr when refused
    bool needs_all_ports;  // refused only because this kernel grants these ports only with every
                           // other port of the machine (iopl), which was not allowed
};

// Asks the kernel for the four ports of `ports` (root or CAP_SYS_RAWIO), one by one, with the
// privilege suspended at start-up raised again for the request alone, then drops every raised
// right for good, granted or not. A kernel that grants a port above 0x3FF only through the I/O
// privilege level (before Linux 2.6.8) gets that asked for only where all_ports_allowed. The
// caller decides what the user is told.
PortAccess open_board_ports(const BoardPorts& ports, bool all_ports_allowed);

} // namespace jex::hardware
