// The board's ports claimed at start-up and the board attached, without a word to the user:
// what the programs and a capture from the command line share.
#include "startup/board_claim.h"

#include "board/board_config.h"
#include "board/port_bus.h"

#if defined(JEXLOGIC_BOARD_HARDWARE)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/hardware/hardware_bus.h"
#include "platform/hardware/ports_list.h"
#include "platform/hardware/privileges.h"
#include "platform/modules/module_loader.h"
#else
#include "startup/paced_board.h"
#endif

namespace jex::startup {

#if defined(JEXLOGIC_BOARD_HARDWARE)
namespace {

constexpr const char* kDecodingOff = "decoding is off in a privileged run (jexcap decode works)";

// What the port request at start-up gave, for attach_board to install and tell.
struct Claim {
    bool made = false;
    ports::Bus* bus = nullptr;
    char why[160] = {}; // a line for the refusal message; empty where the kernel said no
};
Claim claim;

// The variables through which the dynamic loader, the embedded Python and the decoder and
// device libraries take code or folders from the user.
bool names_user_code(const char* entry) {
    for (const char* prefix : {"LD_", "PYTHON", "SIGROK"})
        if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

void clean_environment() {
    for (bool removed = true; removed;) {
        removed = false;
        for (char** entry = environ; *entry && !removed; ++entry) {
            if (!names_user_code(*entry)) continue;
            const char* equals = std::strchr(*entry, '=');
            const std::string name(*entry, equals ? static_cast<std::size_t>(equals - *entry) : std::strlen(*entry));
            removed = unsetenv(name.c_str()) == 0;
        }
    }
}

void request_ports(bool raised) {
    claim = Claim{};
    claim.made = true;
    if (raised) {
        const hardware::PortsVerdict verdict = hardware::check_listed_ports(board_ports);
        if (!verdict.listed) {
            std::snprintf(claim.why, sizeof claim.why, "%s", verdict.reason);
            hardware::drop_privileges();
            return;
        }
    }
    const hardware::PortAccess access = hardware::open_board_ports(board_ports, !raised);
    claim.bus = access.bus;
    if (access.needs_all_ports)
        std::snprintf(claim.why, sizeof claim.why, "THIS KERNEL GRANTS PORTS ABOVE 3FF ONLY WITH EVERY OTHER PORT");
}

} // namespace

void put_rights_aside() {
    static bool aside = false; // once: a second suspension would take the user's ids for the installed ones
    if (!aside) hardware::suspend_privileges();
    aside = true;
}

// A run with raised rights keeps the board's ports to its end, so no code of the user's may run
// in it: decoding runs Python from folders the user can name.
void claim_ports() {
    put_rights_aside();
    const bool raised = hardware::raised_rights();
    if (raised) {
        modules::refuse_modules(kDecodingOff);
        clean_environment();
    }
    read_config_ahead();
    request_ports(raised);
}

void drop_rights() {
    put_rights_aside();
    hardware::drop_privileges();
}

bool attach_board_quietly(std::string& why) {
    if (!claim.made) request_ports(hardware::raised_rights());
    claim.made = false;
    why = claim.why;
    if (!claim.bus) return false;
    ports::install_bus(claim.bus);
    return true;
}

#else

void put_rights_aside() {}
void claim_ports() {}
void drop_rights() {}

bool attach_board_quietly(std::string& why) {
    why.clear();
    static simboard::SimBoard board(board_config, board_ports);
    static PacedBoard paced(board);
    ports::install_bus(&paced);
    return true;
}

#endif

} // namespace jex::startup
