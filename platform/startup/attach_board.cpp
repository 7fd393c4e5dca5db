/*
 * Installs the port bus chosen at build time: the hardware's, or a simulated board.
 */
#include "platform/startup/startup.h"

#include "board/board_config.h"
#include "platform/ports/port_bus.h"

#if defined(JEXLOGIC_BOARD_HARDWARE)
#include "platform/hardware/hardware_bus.h"
#else
#include "platform/simboard/simboard.h"
#endif

namespace jex::platform {

void attach_board() {
#if defined(JEXLOGIC_BOARD_HARDWARE)
    ports::install_bus(&hardware::open_board_ports(board_ports));
#else
    // Static, since the bus must outlive this call.
    static simboard::SimBoard board(board_config, board_ports);
    ports::install_bus(&board);
#endif
}

} // namespace jex::platform
