// Every way a program can end gives the terminal back: a child runs the backend on a pty with the
// restore guard armed and ends in one of those ways; libvterm on the master side shows the result.
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include "platform/screen/terminal/terminal_backend.h"
#include "platform/screen/terminal/terminal_restore.h"

namespace {

// AddressSanitizer keeps SIGSEGV to itself (it reports and exits 1), so that case cannot run there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnSegvHandler = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnSegvHandler = false;
#else
constexpr bool kOwnSegvHandler = true;
#endif
#else
constexpr bool kOwnSegvHandler = true;
#endif

enum class Ending { sigterm, sigint, sighup, uncaught_exception, null_write };

// An exception leaving a noexcept function goes to std::terminate (the test framework around
// the child would catch it otherwise).
void throw_error() { throw std::runtime_error("unexpected"); }
void call_noexcept(void (*f)()) noexcept { f(); }

[[noreturn]] void child(Ending ending) {
    termios saved{};
    tcgetattr(0, &saved);
    static jex::terminal::TerminalBackend backend(stdin, stdout, "xterm-256color", {});
    backend.screen().write("RUNNING");
    backend.flush();
    char reset[256];
    jex::terminal::terminfo_reset_sequence(reset, sizeof reset);
    jex::terminal::arm_terminal_restore(1, saved, reset);
    switch (ending) {
    case Ending::sigterm: raise(SIGTERM); break;
    case Ending::sigint: raise(SIGINT); break;
    case Ending::sighup: raise(SIGHUP); break;
    case Ending::uncaught_exception: call_noexcept(throw_error); break;
    case Ending::null_write: *static_cast<volatile int*>(nullptr) = 1; break;
    }
    _exit(99);
}

struct Outcome {
    int status = -1;
    bool alternate_screen = true;
    bool cursor_visible = false;
    bool line_mode = false;
};

int on_prop(VTermProp prop, VTermValue* val, void* user) {
    auto* o = static_cast<Outcome*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) o->alternate_screen = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) o->cursor_visible = val->boolean != 0;
    return 1;
}

Outcome run(Ending ending) {
    Outcome outcome;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) child(ending);
    VTerm* vt = vterm_new(25, 80);
    VTermScreen* screen = vterm_obtain_screen(vt);
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = on_prop;
    vterm_screen_set_callbacks(screen, &callbacks, &outcome);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break; // EIO: the child is gone
        vterm_input_write(vt, buffer, static_cast<std::size_t>(n));
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    termios modes{};
    tcgetattr(master, &modes);
    outcome.line_mode = (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
    ::close(master);
    vterm_free(vt);
    return outcome;
}

TEST(TerminalRestore, EveryEndingLeavesTheTerminalAsItWas) {
    const struct {
        Ending ending;
        const char* name;
        int status;
    } cases[] = {
        {Ending::sigterm, "SIGTERM", 143},
        {Ending::sigint, "SIGINT", 130},
        {Ending::sighup, "SIGHUP", 129},
        {Ending::uncaught_exception, "uncaught exception", 128 + SIGABRT},
        {Ending::null_write, "SIGSEGV", 128 + SIGSEGV},
    };
    for (const auto& c : cases) {
        if (c.ending == Ending::null_write && !kOwnSegvHandler) continue;
        SCOPED_TRACE(c.name);
        Outcome o = run(c.ending);
        EXPECT_EQ(o.status, c.status);
        EXPECT_FALSE(o.alternate_screen);
        EXPECT_TRUE(o.cursor_visible);
        EXPECT_TRUE(o.line_mode);
    }
}

} // namespace
