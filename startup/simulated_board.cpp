// The simulated board of the default build.
#if !defined(JEXLOGIC_BOARD_HARDWARE)
#include <string>

#include "startup/board_claim.h"
#include "startup/startup.h"

namespace jex::startup {

void claim_board_ports() {}

void attach_board() {
    std::string unused;
    attach_board_quietly(unused);
}

} // namespace jex::startup
#endif
