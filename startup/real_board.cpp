// The real board's ports: claimed before anything of the user's is touched, attached once the
// configuration notice has been shown.
#if defined(JEXLOGIC_BOARD_HARDWARE)
#include <string>

#include "board/port_bus.h"
#include "console/console.h"
#include "platform/hardware/privileges.h"
#include "platform/screen/terminal/tmux_client.h"
#include "startup/board_claim.h"
#include "startup/startup.h"

namespace jex::startup {

// A program started from a privileged run (tmux's client, asked about the outer terminal)
// would inherit the ports.
void claim_board_ports() {
    put_rights_aside();
    if (hardware::raised_rights()) terminal::forbid_tmux_client();
    claim_ports();
}

// Without the ports the programs still load and show captures: every read then gives 0xFF.
void attach_board() {
    static ports::FloatingBus floating;
    std::string why;
    if (attach_board_quietly(why)) return;
    print_formatted("CAN NOT ACCESS BOARD PORTS - PRESS ANY KEY\n");
    if (!why.empty()) print_formatted("%s\n", why.c_str());
    wait_for_any_key();
    ports::install_bus(&floating);
}

} // namespace jex::startup
#endif
