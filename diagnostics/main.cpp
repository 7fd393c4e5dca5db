// diagnostics: the service program. Arguments are ignored, but a device option is refused: the
// self-tests need the board. F10 ends it with status 0.
#include "diagnostics/main_menu.h"
#include "startup/source_options.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
    jex::startup::put_rights_aside();
    jex::startup::refuse_device_options("diagnostics", argc, argv);
    jex::startup::claim_board_ports(); // ports asked for and rights dropped before the terminal
    jex::startup::start_terminal("diagnostics");
    jex::diagnostics::run_diagnostics(jex::startup::attach_board);
    return 0;
}
