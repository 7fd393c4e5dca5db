// The real board's ports: claimed before anything of the user's is touched, attached once the
// configuration notice has been shown.
#if defined(JEXLOGIC_BOARD_HARDWARE)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "board/board_config.h"
#include "board/port_bus.h"
#include "console/console.h"
#include "platform/hardware/hardware_bus.h"
#include "platform/hardware/ports_list.h"
#include "platform/hardware/privileges.h"
#include "platform/modules/module_loader.h"
#include "platform/screen/terminal/tmux_client.h"
#include "startup/startup.h"

namespace jex::startup {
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

// A run with raised rights keeps the board's ports to its end, so no code of the user's may run
// in it: decoding runs Python from folders the user can name, and a program started from here
// (tmux's client, asked about the outer terminal) would inherit the ports.
void keep_user_code_out() {
    modules::refuse_modules(kDecodingOff);
    terminal::forbid_tmux_client();
    clean_environment();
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

// Without the ports the programs still load and show captures: every read then gives 0xFF.
ports::Bus& board_bus_or_floating() {
    static ports::FloatingBus floating;
    if (claim.bus) return *claim.bus;
    print_formatted("CAN NOT ACCESS BOARD PORTS - PRESS ANY KEY\n");
    if (claim.why[0]) print_formatted("%s\n", claim.why);
    wait_for_any_key();
    return floating;
}

} // namespace

void put_rights_aside() {
    static bool aside = false; // once: a second suspension would take the user's ids for the installed ones
    if (!aside) hardware::suspend_privileges();
    aside = true;
}

void claim_board_ports() {
    put_rights_aside();
    const bool raised = hardware::raised_rights();
    if (raised) keep_user_code_out();
    read_config_ahead();
    request_ports(raised);
}

void attach_board() {
    if (!claim.made) request_ports(hardware::raised_rights());
    ports::install_bus(&board_bus_or_floating());
    claim.made = false;
}

} // namespace jex::startup
#endif
