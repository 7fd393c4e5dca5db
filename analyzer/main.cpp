// analyzer: the instrument program. Without arguments it runs on the board; --driver puts a
// device of sigrok's device library in its place (startup/source_options.h). F10 ends it with
// status 0.
#include "analyzer/main_menu.h"
#include "startup/source_options.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
    jex::startup::put_rights_aside();
    jex::startup::AttachFunction attach = jex::startup::analyzer_source(argc, argv);
    // The board: its ports asked for and every right dropped before the terminal (a device
    // has had every right dropped already).
    if (attach == jex::startup::attach_board) jex::startup::claim_board_ports();
    jex::startup::start_terminal("analyzer");
    jex::analyzer::run_analyzer(attach);
    return 0;
}
