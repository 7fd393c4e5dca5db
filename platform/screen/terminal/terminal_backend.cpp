#include "platform/screen/terminal/terminal_backend.h"

#include <cerrno>
#include <clocale>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include "platform/graphics/surface.h"
#include "platform/screen/terminal/key_map.h"
#include "platform/screen/terminal/terminal_query.h"

namespace jex::terminal {
namespace {

constexpr long long kLiveRefreshMs = 50;
constexpr long long kTmuxRedrawDelayMs = 250;
constexpr int kNoticePollMs = 100;

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Braille cells go out as UTF-8, and curses reads keys in the locale's character type: a UTF-8
// one. Only LC_CTYPE: the numeric locale must stay "C" so "%5.2f" keeps its decimal point.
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

// Whether a line feed also returns to the first column (the tty's output translation).
bool newline_returns(int fd) {
    termios modes{};
    return tcgetattr(fd, &modes) == 0 && (modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR);
}

// Ctrl+S would otherwise stop all output, and the program with it at its next write, until Ctrl+Q,
// even in the acquisition wait where Esc must work. endwin and the signal handlers put back the
// modes saved before curses started, IXON included.
void stop_flow_control(int fd) {
    termios modes{};
    if (tcgetattr(fd, &modes) != 0) return;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(fd, TCSANOW, &modes);
    def_prog_mode(); // curses' own copy of the program modes, which it restores after endwin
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
    cells_ = CellUpdate(strings_from_terminfo());
    if (!has_cursor_motion()) {
        close();
        return;
    }
    cbreak(); // keeps ISIG, so Ctrl+C still raises SIGINT
    stop_flow_control(fileno(in));
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE); // the application keypad mode, and curses' table of key sequences
    define_extra_keys();
    input_ = std::make_unique<TerminalInput>(fileno(in));
    // curses' own start (alternate screen, keypad mode) goes out now, before anything of ours.
    refresh();
    cells_.set_newline_returns(newline_returns(out_fd_));
}

TerminalBackend::~TerminalBackend() { close(); }

void TerminalBackend::close() {
    if (!term_) return;
    set_term(term_);
    out_buffer_.clear();
    delete_kitty_image();
    out_buffer_ += cells_.strings().normal;
    out_buffer_ += cells_.strings().show_cursor;
    write_out();
    input_.reset();
    endwin();
    // Leaving the alternate screen restores the cursor saved when it was entered or, in some
    // terminals, by the last ESC 7 (a picture's, with the cursor hidden): shown once more.
    write_tty(cells_.strings().show_cursor.data(), cells_.strings().show_cursor.size());
    delscreen(term_);
    term_ = nullptr;
}

bool TerminalBackend::too_small() const {
    return LINES < screen::TextScreen::kRows || COLS < screen::TextScreen::kColumns;
}

void TerminalBackend::write_tty(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(out_fd_, data, size);
        if (n < 0 && errno == EINTR) continue; // a resize signal must not cut the frame short
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TerminalBackend::write_out() {
    if (!out_buffer_.empty()) write_tty(out_buffer_.data(), out_buffer_.size());
    out_buffer_.clear();
}

// The notice wraps between words, however narrow the window. It goes on a cleared screen: a
// sixel picture goes only with a clear, a kitty one with its deletion.
void TerminalBackend::draw_notice() {
    delete_kitty_image();
    cells_.forget();
    wanted_.reset(LINES, COLS);
    text_frame_ = false;
    char text[96];
    std::snprintf(text, sizeof text, "terminal is %dx%d; jexlogic needs 80x25 - please enlarge it", COLS, LINES);
    int row = 0, column = 0;
    for (const char* word = text; *word && row < LINES;) {
        const int length = static_cast<int>(std::strcspn(word, " "));
        if (column > 0 && column + 1 + length > COLS) {
            ++row;
            column = 0;
        }
        if (column > 0) ++column;
        for (int i = 0; i < length && column + i < COLS; ++i) wanted_.at(row, column + i) = static_cast<unsigned char>(word[i]);
        column += length;
        word += length;
        while (*word == ' ') ++word;
    }
    cells_.update(wanted_, out_buffer_);
    notice_shown_ = true;
}

// The model at the top left of the terminal, the cursor where the model has it.
void TerminalBackend::draw_text() {
    const bool resized = wanted_.height != LINES || wanted_.width != COLS;
    if (notice_shown_ || resized) {
        notice_shown_ = false;
        drawn_generation_ = ~0ull;
    }
    if (drawn_generation_ == screen_.generation()) return;
    if (resized || !text_frame_) wanted_.reset(LINES, COLS);
    text_frame_ = true;
    const int height = std::min(LINES, screen::TextScreen::kRows), width = std::min(COLS, screen::TextScreen::kColumns);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) wanted_.at(r, c) = static_cast<unsigned char>(shown(screen_.cell(c, r)));
    wanted_.cursor_row = screen_.cursor_row() - 1;
    wanted_.cursor_column = std::min(screen_.cursor_column(), screen::TextScreen::kColumns) - 1;
    wanted_.cursor_on = true;
    cells_.update(wanted_, out_buffer_);
    drawn_generation_ = screen_.generation();
}

void TerminalBackend::present() {
    if (!term_) return;
    if (too_small()) {
        if (!notice_shown_) draw_notice();
    } else if (surface_) {
        present_surface();
    } else {
        draw_text();
    }
    write_out();
    last_refresh_ms_ = now_ms();
}

void TerminalBackend::flush() { present(); }

bool TerminalBackend::take_input(int code) {
    if (code == ERR) return false;
    if (code == KEY_RESIZE) {
        winsize ws{};
        if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 && (ws.ws_row != LINES || ws.ws_col != COLS))
            resizeterm(ws.ws_row, ws.ws_col);
        if (notice_shown_ && !too_small()) drop_notice_typeahead();
        resized();
        return true;
    }
    if (code == 27 && !lone_escape()) return true;
    if (code == KEY_MOUSE) {
        sequence_tail(); // mouse reports are never asked for; drop the report's parameters
        return true;
    }
    // Keys do nothing until the terminal is big enough: a key counts once the screen it acts on
    // is shown. One read before the resize is handled was typed at the notice, even when the
    // terminal has grown since; it is dropped with the rest of that typeahead. Its arrival still
    // checks the size, in case the resize signal went astray.
    if (too_small()) {
        size_grew();
        return true;
    }
    KeyCode k = map_key(code);
    if (k != 0) keys_.push_back(k);
    return true;
}

// After a new size the notice, the text or the picture is drawn again from scratch.
void TerminalBackend::redraw_all() {
    measure();
    notice_shown_ = false;
    drawn_generation_ = ~0ull;
    shown_surface_generation_ = ~0ull;
    cells_.forget();
    present();
}

// tmux drops what a pane sends through its passthrough until it has redrawn the window for the
// new size: a kitty picture (or its deletion) sent at once would be lost. So inside tmux the
// whole screen is drawn once more a little later.
void TerminalBackend::resized() {
    redraw_all();
    if (caps_.tmux && caps_.kitty && surface_) redraw_at_ms_ = now_ms() + kTmuxRedrawDelayMs;
}

void TerminalBackend::redraw_after_tmux() {
    redraw_at_ms_ = 0;
    kitty_used_ = true; // the deletion may have been lost as well
    redraw_all();
}

bool TerminalBackend::size_grew() {
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || (ws.ws_row == LINES && ws.ws_col == COLS)) return false;
    resizeterm(ws.ws_row, ws.ws_col);
    if (!too_small()) drop_notice_typeahead();
    resized();
    return !too_small();
}

// Before the screen replaces the notice: what is unread by then was typed at the notice.
void TerminalBackend::drop_notice_typeahead() { input_->discard(); }

// An Esc comes alone when nothing followed it within the escape delay, or when what followed is
// no known key. An unknown control sequence (CSI ... final, SS3 x) is dropped whole so it cannot
// act as Esc plus stray characters, unless it is a late answer to the start-up queries, which
// is taken; anything else after the Esc stays a key of its own (Esc typed quickly before a
// letter, or Alt+letter sent as an Esc prefix).
bool TerminalBackend::lone_escape() {
    int next = input_->next(0);
    if (next == ERR) return true;
    if (next == '_' || next == 'P' || next == ']') {
        const std::string body = string_body();
        if (next == '_' && !body.empty()) late_answer("\033_" + body + "\033\\");
        return false;
    }
    if (next != '[' && next != 'O') {
        input_->unread(next);
        return true;
    }
    if (next == 'O') {
        input_->next(0);
        return false;
    }
    const std::string tail = sequence_tail();
    if (is_answer_sequence(tail)) late_answer("\033[" + tail);
    return false;
}

// A string (APC G ... ST: a kitty answer; a DCS or an OSC string) among the keys: its
// printable body up to the terminator, empty when it was cut short. Anything else (a control
// key, a key typed after the short wait) ends the string and stays a key, so no input can
// swallow the keys after it.
std::string TerminalBackend::string_body() {
    std::string body;
    for (int i = 0; i < 4096; ++i) {
        const int c = input_->next(TerminalInput::escape_delay_ms);
        if (c == ERR || c == 7) break;
        if (c == 27) {
            const int next = input_->next(TerminalInput::escape_delay_ms);
            if (next == '\\') return body;
            if (next != ERR) { // not the terminator: the start of a key
                input_->unread(next);
                input_->unread(27);
            }
            break;
        }
        if (c < 0x20 || c > 0x7E) {
            input_->unread(c);
            break;
        }
        body += static_cast<char>(c);
    }
    return {};
}

// The bytes of a control sequence after its ESC [, up to and including the final byte.
std::string TerminalBackend::sequence_tail() {
    std::string tail;
    for (int i = 0; i < 32; ++i) {
        const int c = input_->next(TerminalInput::escape_delay_ms);
        if (c == ERR) break;
        if (c < 0x20 || c > 0x7E) { // no part of a sequence: a key
            input_->unread(c);
            break;
        }
        tail += static_cast<char>(c);
        if (c >= 0x40) break;
    }
    return tail;
}

// Takes what the terminal has sent, up to the queue's bound; the rest waits in the tty (and
// a paste that fills it waits in the terminal), so no key is ever dropped for space.
void TerminalBackend::poll_input() {
    while (keys_.size() < kQueuedKeys && take_input(input_->next(0))) {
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

bool TerminalBackend::typeahead() {
    if (!term_) return false;
    if (keys_.empty()) poll_input();
    return !keys_.empty();
}

// While more keys wait, the screen is not drawn: each would only be drawn over by the next, so
// a paste or a held key is worked through at the speed of the program, and the screen the last
// key leads to is drawn once, when the keys run out.
std::uint16_t TerminalBackend::read_key() {
    if (!term_) return key::Esc;
    poll_input();
    while (keys_.empty()) {
        present();
        // While the notice shows, the size is polled as well: a resize signal that arrives
        // between two reads would otherwise be seen only with the next key. Inside tmux a
        // redraw may be due a little after a resize.
        const bool small = too_small();
        const bool redraw_due = redraw_at_ms_ > 0;
        const long long asked_ms = now_ms();
        int wait = small ? kNoticePollMs : -1;
        if (redraw_due) {
            const int left = static_cast<int>(std::max(0LL, redraw_at_ms_ - asked_ms));
            wait = wait < 0 ? left : std::min(wait, left);
        }
        const int code = input_->next(wait);
        if (code == ERR && redraw_due) {
            if (now_ms() >= redraw_at_ms_) redraw_after_tmux();
            continue;
        }
        if (small && code == ERR && now_ms() - asked_ms >= kNoticePollMs / 2) { // no key came
            size_grew();
            continue;
        }
        if (code == ERR && input_->ended()) {
            // End of input: the terminal is gone, as after a hangup.
            close();
            std::exit(129);
        }
        take_input(code);
    }
    std::uint16_t k = keys_.front();
    keys_.pop_front();
    return k;
}

} // namespace jex::terminal
