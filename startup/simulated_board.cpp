// The simulated board of the default build.
#if !defined(JEXLOGIC_BOARD_HARDWARE)
#include "board/board_config.h"
#include "startup/paced_board.h"
#include "startup/startup.h"

namespace jex::startup {

void claim_board_ports() {}
void put_rights_aside() {}

void attach_board() {
    static simboard::SimBoard board(board_config, board_ports);
    static PacedBoard paced(board);
    ports::install_bus(&paced);
}

} // namespace jex::startup
#endif
