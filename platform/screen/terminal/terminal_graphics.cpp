// Graphics mode of the terminal backend. A kitty or sixel picture is written straight to the
// tty between ESC 7 and ESC 8, with stdscr left untouched so getch() never paints over it; the
// braille rendering goes through ncurses like text. Every new size is measured again and the
// picture redrawn at the fit for it.
#include <string>

#include <curses.h>
#include <sys/ioctl.h>

#include "platform/graphics/surface.h"
#include "platform/screen/terminal/terminal_backend.h"

namespace jex::terminal {

void TerminalBackend::set_caps(const graphics::TerminalCaps& caps) {
    caps_ = caps;
    measure();
    // A terminal that did not understand a query may have printed some of it: draw afresh.
    if (term_) clearok(curscr, TRUE);
}

// The text area and, where the terminal reports its pixels, the cell size: both change with a
// resize or a new font. Without pixels the cell size found at start-up stays.
void TerminalBackend::measure() {
    if (!term_) return;
    caps_.columns = COLS;
    caps_.rows = LINES;
    winsize ws{};
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
        // The pixel size may include a border: round the cell size down.
        caps_.cell_width = ws.ws_xpixel / ws.ws_col;
        caps_.cell_height = ws.ws_ypixel / ws.ws_row;
    }
    if (surface_) presenter_ = graphics::choose_presenter(caps_);
}

int TerminalBackend::enter_graphics(const graphics::Surface& surface) {
    if (!term_) return -2;
    if (too_small()) return -3;
    surface_ = &surface;
    measure();
    shown_presenter_ = presenter_;
    shown_surface_generation_ = ~0ull;
    erase();
    refresh();
    curs_set(0);
    return 0;
}

void TerminalBackend::delete_kitty_image() {
    if (!kitty_used_) return;
    send_graphics(graphics::kitty_delete_sequence());
    kitty_used_ = false;
}

void TerminalBackend::leave_graphics() {
    if (!surface_) return;
    surface_ = nullptr;
    delete_kitty_image();
    clearok(curscr, TRUE);
    drawn_generation_ = ~0ull;
    present();
}

// Inside tmux the sequence goes through its passthrough to the terminal outside.
void TerminalBackend::send_graphics(const std::string& sequence) {
    if (caps_.tmux) {
        const std::string wrapped = graphics::tmux_passthrough(sequence);
        write_tty(wrapped.data(), wrapped.size());
    } else {
        write_tty(sequence.data(), sequence.size());
    }
}

void TerminalBackend::send_image() {
    const bool kitty = presenter_ == graphics::PresenterKind::kitty;
    std::string out = "\0337\033[H";
    out += kitty ? graphics::encode_kitty(*surface_, caps_) : graphics::encode_sixel(*surface_, caps_);
    out += "\0338";
    if (kitty) kitty_used_ = true;
    send_graphics(out);
}

void TerminalBackend::present_braille() {
    static graphics::CellGrid grid;
    graphics::render_braille(*surface_, COLS, LINES, grid);
    static std::wstring row;
    for (int r = 0; r < LINES && r < grid.rows; ++r) {
        row.assign(static_cast<std::size_t>(COLS), L' ');
        for (int c = 0; c < COLS && c < grid.columns; ++c) row[static_cast<std::size_t>(c)] = static_cast<wchar_t>(grid.at(c, r));
        // The last cell of the last row is left alone: writing it could scroll the screen.
        mvaddnwstr(r, 0, row.c_str(), r == LINES - 1 ? COLS - 1 : COLS);
    }
    // The cursor: one highlighted column across the trace rows.
    if (grid.cursor_column >= 0 && grid.cursor_column < COLS)
        for (int r = grid.cursor_top; r <= grid.cursor_bottom && r < LINES; ++r) mvchgat(r, grid.cursor_column, 1, A_REVERSE, 0, nullptr);
    curs_set(0);
    refresh();
}

void TerminalBackend::present_surface() {
    if (shown_surface_generation_ == surface_->generation() && shown_presenter_ == presenter_) return;
    if (shown_presenter_ != presenter_) {
        // A new size can call for another presenter: the old picture goes first.
        if (presenter_ != graphics::PresenterKind::kitty) delete_kitty_image();
        clearok(curscr, TRUE);
        shown_presenter_ = presenter_;
    }
    shown_surface_generation_ = surface_->generation();
    notice_shown_ = false;
    if (presenter_ == graphics::PresenterKind::braille) return present_braille();
    erase();
    refresh();
    curs_set(0);
    send_image();
}

} // namespace jex::terminal
