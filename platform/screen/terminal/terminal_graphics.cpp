// Graphics mode of the terminal backend. A kitty or sixel picture is written straight to the
// tty between ESC 7 and ESC 8, with stdscr left untouched so getch() never paints over it; the
// braille rendering goes through ncurses like text. Every new size is measured again and the
// picture redrawn at the fit for it.
#include <algorithm>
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
    kitty_shown_ = {};
}

void TerminalBackend::leave_graphics() {
    if (!surface_) return;
    surface_ = nullptr;
    delete_kitty_image();
    clearok(curscr, TRUE);
    drawn_generation_ = ~0ull;
    present();
}

// Kitty sequences inside tmux go through its passthrough to the terminal outside.
void TerminalBackend::send_graphics(const std::string& sequence) {
    if (caps_.tmux) {
        const std::string wrapped = graphics::tmux_passthrough(sequence);
        write_tty(wrapped.data(), wrapped.size());
    } else {
        write_tty(sequence.data(), sequence.size());
    }
}

// A sixel picture is sent whole; a kitty one whole after a clear, else as the changed parts.
void TerminalBackend::send_image(bool fresh) {
    if (presenter_ == graphics::PresenterKind::sixel) {
        std::string out = "\0337\033[H" + graphics::encode_sixel(*surface_, caps_) + "\0338";
        return write_tty(out.data(), out.size()); // a sixel terminal is the one we talk to
    }
    if (fresh) kitty_shown_ = {};
    const std::string frame = graphics::encode_kitty_update(*surface_, caps_, kitty_shown_);
    if (frame.empty()) return;
    kitty_used_ = true;
    send_graphics("\0337\033[H" + frame + "\0338");
}

// Only the cells that changed since the last frame are handed to curses: a cursor step
// touches two columns and the readout.
void TerminalBackend::present_braille(bool fresh) {
    static graphics::CellGrid grid, shown;
    graphics::render_braille(*surface_, COLS, LINES, grid);
    if (fresh || shown.columns != grid.columns || shown.rows != grid.rows) {
        shown = grid;
        std::fill(shown.cells.begin(), shown.cells.end(), char32_t{0}); // every cell differs
        shown.cursor_column = -1;
    }
    const int rows = std::min(LINES, grid.rows), columns = std::min(COLS, grid.columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const bool cursor = c == grid.cursor_column && r >= grid.cursor_top && r <= grid.cursor_bottom;
            const bool was_cursor = c == shown.cursor_column && r >= shown.cursor_top && r <= shown.cursor_bottom;
            if (grid.at(c, r) == shown.at(c, r) && cursor == was_cursor) continue;
            if (r == LINES - 1 && c == COLS - 1) continue; // writing the last cell could scroll
            const wchar_t ch[2] = {static_cast<wchar_t>(grid.at(c, r)), 0};
            attrset(cursor ? A_REVERSE : A_NORMAL);
            mvaddnwstr(r, c, ch, 1);
        }
    }
    attrset(A_NORMAL);
    shown = grid;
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
        shown_surface_generation_ = ~0ull;
    }
    const bool fresh = shown_surface_generation_ == ~0ull;
    shown_surface_generation_ = surface_->generation();
    notice_shown_ = false;
    if (presenter_ == graphics::PresenterKind::braille) return present_braille(fresh);
    if (fresh) { // after entering, a resize or a notice: whatever was on the screen goes first
        erase();
        refresh();
        curs_set(0);
    }
    send_image(fresh);
}

} // namespace jex::terminal
