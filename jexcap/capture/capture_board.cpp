/*
 * Decides from the raw arguments whether the process claims the board's ports or drops its rights,
 * and later attaches the board for a capture. The configuration is read on first need and its
 * outcome kept in a file-wide variable, so asking again costs no second read. Attaching makes sure
 * of that read first, because the port addresses come from it.
 */
#include "jexcap/capture/capture_board.h"

#include <cstdio>
#include <cstring>

#include "board/board_config.h"
#include "board/registers.h"
#include "startup/board_claim.h"

namespace jexcap {
namespace {

enum class Config : unsigned char { unread, read, defaults };
Config config = Config::unread;

// Whether the command line asks for a capture on the board: only then are the ports wanted.
bool wants_board(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "capture") != 0) return false;
    for (int i = 2; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) break;
        // Comparing eight characters catches both "--driver" and "--driver=name". After a bare
        // "--" these words are ordinary arguments and no longer count.
        if (std::strncmp(arg, "--driver", 8) == 0 || std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)
            return false;
    }
    return true;
}

} // namespace

// Rights are put aside before the arguments are looked at, and both branches then settle what
// becomes of them.
void claim_capture_board(int argc, char** argv) {
    jex::startup::put_rights_aside();
    if (wants_board(argc, argv))
        jex::startup::claim_ports();
    else
        jex::startup::drop_rights();
}

// False means the defaults are in force, which is no failure: attach_capture_board ignores the
// result and goes on with them.
bool read_capture_config() {
    if (config == Config::unread) config = jex::read_config_quietly() ? Config::read : Config::defaults;
    return config == Config::read;
}

// On failure the reason is filled in and board_init is not reached, so nothing is set up through
// ports that were refused. On success the reason keeps its old text.
bool attach_capture_board(std::string& reason) {
    read_capture_config();
    std::string why;
    if (!jex::startup::attach_board_quietly(why)) {
        char text[240];
        std::snprintf(text, sizeof text, "cannot access the board's ports %X, %X, %X, %X: %s", jex::board_ports.port_a,
                      jex::board_ports.port_b, jex::board_ports.port_c, jex::board_ports.port_cntrl,
                      why.empty() ? "the kernel refused them (a capture needs root or the cap_sys_rawio capability: see the "
                                    "README, A real board)"
                                  : why.c_str());
        reason = text;
        return false;
    }
    jex::board_init();
    return true;
}

} // namespace jexcap
