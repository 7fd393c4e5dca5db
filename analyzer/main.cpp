// analyzer: the instrument program. Arguments are ignored; F10 ends it with status 0.
#include "analyzer/main_menu.h"
#include "startup/startup.h"

int main() {
    jex::startup::claim_board_ports(); // ports asked for and rights dropped before the terminal
    jex::startup::start_terminal("analyzer");
    jex::analyzer::run_analyzer(jex::startup::attach_board);
    return 0;
}
