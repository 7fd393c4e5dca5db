#include <cstdio>
#include <cstdlib>
#include <string>

#include <termios.h>
#include <unistd.h>

#include "platform/screen/terminal/terminal_backend.h"
#include "platform/screen/terminal/terminal_query.h"
#include "platform/screen/terminal/terminal_restore.h"
#include "startup/startup.h"

namespace jex::startup {
namespace {

terminal::TerminalBackend* backend = nullptr;

void close_terminal() {
    if (!backend) return;
    terminal::disarm_terminal_restore();
    backend->close();
}

[[noreturn]] void refuse_terminal(const char* program_name) {
    const char* term = std::getenv("TERM");
    std::fprintf(stderr, "%s: cannot use terminal type \"%s\"\n", program_name, term ? term : "");
    std::exit(2);
}

} // namespace

void start_terminal(const char* program_name) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "%s: needs a terminal\n", program_name);
        std::exit(2);
    }
    if (!terminal::TerminalBackend::usable(nullptr, STDOUT_FILENO)) refuse_terminal(program_name);
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);

    static terminal::TerminalBackend instance(stdin, stdout, nullptr, graphics::TerminalCaps{});
    if (!instance.ok()) refuse_terminal(program_name);
    backend = &instance;
    // The queries go out once the alternate screen is on (a terminal that does not know one may
    // print it) and before the first key is read, so their replies are not taken for keys.
    instance.flush();
    graphics::TerminalCaps caps = terminal::query_terminal(STDIN_FILENO, STDOUT_FILENO, terminal::kAnswerWaitMs);
    instance.set_caps(caps);
    // A kitty picture outlives the alternate screen, so a signal must delete it as well.
    std::string reset = caps.kitty ? graphics::kitty_delete_sequence() : std::string();
    if (caps.kitty && caps.tmux) reset = graphics::tmux_passthrough(reset);
    char terminfo_reset[256];
    terminal::terminfo_reset_sequence(terminfo_reset, sizeof terminfo_reset);
    reset += terminfo_reset;
    terminal::arm_terminal_restore(STDOUT_FILENO, saved, reset.c_str());
    std::atexit(close_terminal);
    screen::install_console(backend);
}

} // namespace jex::startup
