#pragma once
// End-to-end harness: runs a built program on a pseudo-terminal with libvterm as the terminal.
//
//   jex::e2e::LaunchOptions options;
//   options.program = JEX_ANALYZER_PATH;        // CMake: $<TARGET_FILE:analyzer>
//   options.directory = scratch.path();
//   jex::e2e::TerminalSession term(options);
//   ASSERT_TRUE(term.wait_for_text("PRESS ANY KEY")) << term.text();
//   term.type("a");
//   ASSERT_TRUE(term.wait_for_row(5, "                        F1  - trigger XXXX XXXX"));
//   term.function_key(10);
//   EXPECT_EQ(term.wait_exit(), 0);
//   EXPECT_TRUE(term.modes_restored()) << term.describe_modes();
//
// Link jex_e2e_harness. Every wait polls the pty until its condition holds or the timeout ends
// (never a fixed sleep); the timeouts are generous because a loaded machine is slow, and a
// condition that holds returns at once. Rows and columns are 0-based.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <vterm.h>

namespace jex::e2e {

using namespace std::chrono_literals;
constexpr std::chrono::milliseconds kDefaultTimeout = 10s;

struct LaunchOptions {
    std::string program;                 // path of the executable
    std::vector<std::string> args;       // argv[1..]
    std::string directory = ".";         // working directory of the program
    std::string term = "xterm-256color"; // TERM of the program
    int rows = 25;
    int columns = 80;
    // Answer to the program's DA1 query (CSI c). Empty: libvterm's own "ESC [ ? 1 ; 2 c".
    // A sixel-capable terminal: "\033[?62;4;22c".
    std::string da1_reply;
    // How late the terminal's answers to the program's queries arrive (a slow link); keys are
    // not delayed.
    std::chrono::milliseconds reply_delay{0};
    bool capture_raw = false;            // keep every byte the program wrote (raw_output())
    std::vector<std::pair<std::string, std::string>> env; // set in the program's environment
};

class TerminalSession {
public:
    explicit TerminalSession(const LaunchOptions& options);
    ~TerminalSession(); // kills the program if it still runs
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }

    // Keys, encoded by libvterm as the terminal would send them (application cursor/keypad
    // modes included). function_key(1) is F1; modifiers are VTERM_MOD_SHIFT/ALT/CTRL.
    void key(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
    void function_key(int n, VTermModifier mod = VTERM_MOD_NONE);
    void character(std::uint32_t c, VTermModifier mod = VTERM_MOD_NONE);
    void type(std::string_view text);     // each ASCII character as a key press
    void send_raw(std::string_view bytes); // straight to the program, no encoding
    // Any amount of input at once, as a terminal hands on a paste: written as fast as the
    // program takes it, its output read meanwhile.
    void paste(std::string_view bytes);

    // The screen as it stands after the output read so far.
    std::string row(int r) const;         // trailing blanks removed, UTF-8
    std::string text() const;             // every row, each ended by '\n'
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const { return cursor_visible_; }
    bool alternate_screen() const { return alternate_screen_; }

    // Wait until the condition holds (true) or the timeout ends (false); output is read meanwhile.
    bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = kDefaultTimeout);
    bool wait_for_regex(const std::string& pattern, std::chrono::milliseconds timeout = kDefaultTimeout);
    bool wait_for_row(int r, std::string_view exact, std::chrono::milliseconds timeout = kDefaultTimeout);
    bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kDefaultTimeout);
    // Reads whatever output arrives within the given time (for "nothing changes" checks).
    void pump_for(std::chrono::milliseconds duration);

    // The exit status once the program ended: its exit code, or 128 + the signal that killed
    // it; nullopt on timeout. All its output has been read when this returns.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = kDefaultTimeout);
    bool exited() const { return status_.has_value(); }

    // After the exit: alternate screen left, cursor visible, line mode (ICANON, ECHO) and flow
    // control (IXON) back.
    bool modes_restored() const;
    std::string describe_modes() const;

    void resize(int rows, int columns); // the program gets SIGWINCH
    void send_signal(int sig);

    // Answers held back by reply_delay that have not reached the program yet.
    bool replies_pending() const { return !delayed_replies_.empty(); }

    // Every byte the program wrote (with capture_raw), e.g. to look for sixel or kitty frames.
    const std::string& raw_output() const { return raw_; }

private:
    bool read_once(int timeout_ms); // false once the pty is closed
    void feed(const char* data, std::size_t size);
    void flush_replies();
    void write_to_program(std::string_view bytes);
    void release_due_replies();
    void reap(bool block);
    static void on_output(const char* s, std::size_t len, void* user);
    static int on_termprop(VTermProp prop, VTermValue* val, void* user);

    LaunchOptions options_;
    int pid_ = -1;
    int master_ = -1;
    bool pty_closed_ = false;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    std::string replies_;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> delayed_replies_;
    std::string raw_;
    bool cursor_visible_ = true;
    bool alternate_screen_ = false;
    bool line_mode_after_exit_ = false;
    std::optional<int> status_;
};

// How often `needle` occurs in `text`, overlaps included: frames or messages in raw_output().
std::size_t occurrences(std::string_view text, std::string_view needle);

// A run without a terminal: stdin from the given text (a pipe), stdout and stderr captured.
struct PlainRun {
    int status = -1; // exit code, or 128 + signal; -1 on timeout (the program is killed)
    std::string out;
    std::string err;
};
PlainRun run_without_terminal(const std::string& program, const std::string& directory,
                              std::string_view input = {}, std::chrono::milliseconds timeout = kDefaultTimeout,
                              const std::vector<std::string>& args = {});
// A command line of words split at blanks (no quoting: the program, then its arguments), run
// as run_without_terminal runs a program, in the current folder, with nothing on its input.
PlainRun run_words(const std::string& command_line, std::chrono::milliseconds timeout = kDefaultTimeout);

} // namespace jex::e2e
