// analyzer: the instrument program. Arguments are ignored; F10 ends it with status 0.
#include "analyzer/main_menu.h"
#include "platform/startup/startup.h"

int main() {
    jex::platform::start_terminal("analyzer");
    jex::analyzer::run_analyzer(jex::platform::attach_board);
    return 0;
}
