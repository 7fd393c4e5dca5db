#include "platform/screen/terminal/terminal_backend.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include "platform/graphics/surface.h"
#include "platform/screen/terminal/key_map.h"

namespace jex::terminal {
namespace {

constexpr long long kLiveRefreshMs = 50;
constexpr int kEscDelayMs = 25;

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Wide characters (braille) need a UTF-8 character type; the C locale would turn them into '?'.
// Only LC_CTYPE: the numeric locale must stay "C" so "%5.2f" keeps its decimal point.
void use_utf8_locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

void define_missing(const char* sequence, int code) {
    if (key_defined(sequence) == 0) define_key(sequence, code);
}

// Shift/Alt/Ctrl forms of F1..F10 as xterm sends them, for entries that do not list them.
void define_modified_function_keys() {
    static constexpr int kTilde[10] = {0, 0, 0, 0, 15, 17, 18, 19, 20, 21};
    static constexpr int kModifier[3] = {2, 3, 5};
    static constexpr int kBlock[3] = {12, 48, 24};
    char sequence[16];
    for (int m = 0; m < 3; ++m) {
        for (int n = 1; n <= 10; ++n) {
            if (n <= 4) {
                std::snprintf(sequence, sizeof sequence, "\033[1;%d%c", kModifier[m], "PQRS"[n - 1]);
            } else {
                std::snprintf(sequence, sizeof sequence, "\033[%d;%d~", kTilde[n - 1], kModifier[m]);
            }
            define_missing(sequence, KEY_F(kBlock[m] + n));
        }
    }
}

void define_extra_keys() {
    for (const ExtraKey* k = extra_keys(); k->sequence; ++k) define_missing(k->sequence, k->code);
    for (const ExtraKey* k = keypad_characters(); k->sequence; ++k) define_key(k->sequence, k->code);
    define_modified_function_keys();
}

// Model cells are bytes; anything outside printable ASCII shows as a blank so it cannot be
// taken for the start of a multibyte character.
char shown(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u < 0x7F) ? c : ' ';
}

// Without cursor addressing (TERM=dumb and the like) nothing could be drawn.
bool has_cursor_motion() {
    const char* cup = tigetstr(const_cast<char*>("cup"));
    return cup && cup != reinterpret_cast<const char*>(-1);
}

} // namespace

bool TerminalBackend::usable(const char* term, int out_fd) {
    int error = 0;
    if (setupterm(term, out_fd, &error) != OK) return false;
    bool ok = has_cursor_motion();
    del_curterm(cur_term);
    return ok;
}

TerminalBackend::TerminalBackend(std::FILE* in, std::FILE* out, const char* term, const graphics::TerminalCaps& caps)
    : out_(out), out_fd_(fileno(out)), caps_(caps) {
    use_utf8_locale();
    term_ = newterm(term, out, in);
    if (!term_) return;
    set_term(term_);
    if (!has_cursor_motion()) {
        close();
        return;
    }
    set_escdelay(kEscDelayMs);
    cbreak(); // keeps ISIG, so Ctrl+C still raises SIGINT
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    define_extra_keys();
}

TerminalBackend::~TerminalBackend() { close(); }

void TerminalBackend::close() {
    if (!term_) return;
    set_term(term_);
    if (kitty_used_) {
        std::string del = graphics::kitty_delete_sequence();
        write_tty(del.data(), del.size());
    }
    curs_set(1);
    endwin();
    delscreen(term_);
    term_ = nullptr;
}

bool TerminalBackend::too_small() const {
    return LINES < screen::TextScreen::kRows || COLS < screen::TextScreen::kColumns;
}

void TerminalBackend::write_tty(const char* data, std::size_t size) {
    std::fflush(out_);
    while (size > 0) {
        ssize_t n = ::write(out_fd_, data, size);
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TerminalBackend::draw_notice() {
    erase();
    mvprintw(0, 0, "terminal is %dx%d; jexlogic needs 80x25 - please enlarge it", COLS, LINES);
    curs_set(0);
    notice_shown_ = true;
}

void TerminalBackend::draw_text() {
    if (notice_shown_) {
        erase();
        notice_shown_ = false;
        drawn_generation_ = ~0ull;
    }
    if (drawn_generation_ != screen_.generation()) {
        char row[screen::TextScreen::kColumns];
        for (int r = 0; r < screen::TextScreen::kRows; ++r) {
            for (int c = 0; c < screen::TextScreen::kColumns; ++c) row[c] = shown(screen_.cell(c, r));
            mvaddnstr(r, 0, row, screen::TextScreen::kColumns);
        }
        drawn_generation_ = screen_.generation();
    }
    int column = screen_.cursor_column() > screen::TextScreen::kColumns ? screen::TextScreen::kColumns : screen_.cursor_column();
    move(screen_.cursor_row() - 1, column - 1);
    curs_set(1);
}

void TerminalBackend::present() {
    if (!term_) return;
    if (too_small()) {
        if (!notice_shown_) draw_notice();
    } else if (surface_) {
        present_surface();
        last_refresh_ms_ = now_ms();
        return;
    } else {
        draw_text();
    }
    refresh();
    std::fflush(out_);
    last_refresh_ms_ = now_ms();
}

void TerminalBackend::flush() { present(); }

bool TerminalBackend::take_input(int code) {
    if (code == ERR) return false;
    if (code == KEY_RESIZE) {
        redraw_all();
        return true;
    }
    if (code == 27 && !lone_escape()) return true;
    if (code == KEY_MOUSE) {
        skip_sequence_tail(); // mouse reports are never asked for; drop the report's parameters
        return true;
    }
    // Keys do nothing until the terminal is big enough. A key can overtake the resize signal,
    // so ask the terminal for its size before dropping one.
    if (too_small() && !size_grew()) return true;
    KeyCode k = map_key(code);
    if (k != 0) keys_.push_back(k);
    return true;
}

// After a new size the notice, the text or the picture is drawn again from scratch.
void TerminalBackend::redraw_all() {
    notice_shown_ = false;
    drawn_generation_ = ~0ull;
    shown_surface_generation_ = ~0ull;
    clearok(curscr, TRUE);
    present();
}

bool TerminalBackend::size_grew() {
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || (ws.ws_row == LINES && ws.ws_col == COLS)) return false;
    resizeterm(ws.ws_row, ws.ws_col);
    redraw_all();
    return !too_small();
}

// ncurses hands out an Esc alone when nothing followed it within the escape delay, or when what
// followed is no known key. An unknown control sequence (CSI ... final, SS3 x) is dropped whole so
// it cannot act as Esc plus stray characters; anything else after the Esc stays a key of its own
// (Esc typed quickly before a letter, or Alt+letter sent as an Esc prefix).
bool TerminalBackend::lone_escape() {
    int next = getch();
    if (next == ERR) return true;
    if (next != '[' && next != 'O') {
        ungetch(next);
        return true;
    }
    if (next == 'O') getch();
    if (next == '[') skip_sequence_tail();
    return false;
}

// Parameter bytes up to and including the final byte of a control sequence.
void TerminalBackend::skip_sequence_tail() {
    for (int i = 0; i < 32; ++i) {
        int c = getch();
        if (c == ERR || (c >= 0x40 && c <= 0x7E)) return;
    }
}

void TerminalBackend::poll_input() {
    while (take_input(getch())) {
    }
}

bool TerminalBackend::key_waiting() {
    if (!term_) return false;
    if (!keys_.empty()) return true;
    // The clock read is cheap (coarse clock); it lets a polling loop show its output live.
    if (now_ms() - last_refresh_ms_ >= kLiveRefreshMs) present();
    poll_input();
    return !keys_.empty();
}

std::uint16_t TerminalBackend::read_key() {
    if (!term_) return key::Esc;
    present();
    poll_input();
    while (keys_.empty()) {
        present();
        nodelay(stdscr, FALSE);
        int code = getch();
        nodelay(stdscr, TRUE);
        if (code == ERR && errno != EINTR && ++failed_reads_ > 2) {
            // End of input: the terminal is gone, as after a hangup.
            close();
            std::exit(129);
        }
        if (code != ERR) failed_reads_ = 0;
        take_input(code);
    }
    std::uint16_t k = keys_.front();
    keys_.pop_front();
    return k;
}

} // namespace jex::terminal
