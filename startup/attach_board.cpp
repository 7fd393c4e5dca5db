/*
 * Suspends raised rights at start-up and later installs the board's bus: the granted hardware
 * ports, a floating bus after a refusal, or, in other builds, a simulated board.
 */
#include "startup/startup.h"

#include "board/board_config.h"
#include "board/port_bus.h"
#include "console/console.h"

#include "startup/privilege_hold.h"

#if defined(JEXLOGIC_BOARD_HARDWARE)
#include "platform/hardware/hardware_bus.h"
#include "platform/hardware/privileges.h"
#else
#include "platform/simboard/simboard.h"
#endif

namespace jex::startup {

#if defined(JEXLOGIC_BOARD_HARDWARE)
namespace {
// Without the ports the programs still load and show captures: every read then gives 0xFF.
ports::Bus& board_bus_or_floating(ports::Bus* granted) {
    // Static, as it stays installed after attach_board returns.
    static ports::FloatingBus floating;
    if (granted) return *granted;
    print_formatted("CAN NOT ACCESS BOARD PORTS - PRESS ANY KEY\n");
    wait_for_any_key();
    return floating;
}
} // namespace
#endif

void hold_back_privileges() {
#if defined(JEXLOGIC_BOARD_HARDWARE)
    hardware::suspend_privileges();
#endif
}

void attach_board() {
#if defined(JEXLOGIC_BOARD_HARDWARE)
    ports::install_bus(&board_bus_or_floating(hardware::open_board_ports(board_ports)));
#else
    // Built on the first call and kept to the program's end, as the installed bus points to it.
    static simboard::SimBoard board(board_config, board_ports);
    ports::install_bus(&board);
#endif
}

} // namespace jex::startup
