#include "jexcap/capture/capture_board.h"

#include <cstdio>
#include <cstring>

#include "board/board_config.h"
#include "board/port_bus.h"
#include "board/registers.h"

#if defined(JEXLOGIC_BOARD_HARDWARE)
#include "platform/hardware/hardware_bus.h"
#include "platform/hardware/privileges.h"
#else
#include "platform/simboard/simboard.h"
#endif

namespace jexcap {
namespace {

enum class Config : unsigned char { unread, read, defaults };
Config config = Config::unread;

#if defined(JEXLOGIC_BOARD_HARDWARE)
jex::ports::Bus* claimed_bus = nullptr;
bool claimed = false;

// Whether the command line asks for a capture on the board: only then are the ports wanted.
bool wants_board(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "capture") != 0) return false;
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) break;
        if (std::strncmp(arg, "--driver", 8) == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)
            return false;
    }
    return true;
}
#endif

} // namespace

void claim_capture_board(int argc, char** argv) {
#if defined(JEXLOGIC_BOARD_HARDWARE)
    jex::hardware::suspend_privileges();
    if (!wants_board(argc, argv)) {
        jex::hardware::drop_privileges();
        return;
    }
    read_capture_config();
    claimed_bus = jex::hardware::open_board_ports(jex::board_ports); // drops every right, granted or not
    claimed = true;
#else
    (void)argc, (void)argv;
#endif
}

bool read_capture_config() {
    if (config == Config::unread) config = jex::read_config_quietly() ? Config::read : Config::defaults;
    return config == Config::read;
}

bool attach_capture_board(std::string& reason) {
    read_capture_config();
#if defined(JEXLOGIC_BOARD_HARDWARE)
    if (!claimed) {
        claimed_bus = jex::hardware::open_board_ports(jex::board_ports);
        claimed = true;
    }
    if (!claimed_bus) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "cannot access the board's ports %X, %X, %X, %X (they need root or the cap_sys_rawio "
                      "capability: see the README, A real board)",
                      jex::board_ports.port_a, jex::board_ports.port_b, jex::board_ports.port_c, jex::board_ports.port_cntrl);
        reason = text;
        return false;
    }
    jex::ports::install_bus(claimed_bus);
#else
    (void)reason;
    static jex::simboard::SimBoard board(jex::board_config, jex::board_ports);
    jex::ports::install_bus(&board);
#endif
    jex::board_init();
    return true;
}

} // namespace jexcap
