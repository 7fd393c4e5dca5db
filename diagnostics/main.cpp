// diagnostics: the service program. Arguments are ignored; F10 ends it with status 0.
#include "diagnostics/main_menu.h"
#include "platform/startup/startup.h"

int main() {
    jex::platform::start_terminal("diagnostics");
    jex::diagnostics::run_diagnostics(jex::platform::attach_board);
    return 0;
}
