// Graphics mode of the terminal backend. A kitty or sixel picture is written straight to the
// tty between ESC 7 and ESC 8, with stdscr left untouched so getch() never paints over it; the
// braille rendering goes through ncurses like text.
#include <string>

#include <curses.h>

#include "platform/graphics/surface.h"
#include "platform/screen/terminal/terminal_backend.h"

namespace jex::terminal {

int TerminalBackend::enter_graphics(const graphics::Surface& surface) {
    if (!term_) return -2;
    if (too_small()) return -3;
    surface_ = &surface;
    presenter_ = graphics::choose_presenter(caps_);
    shown_surface_generation_ = ~0ull;
    erase();
    refresh();
    curs_set(0);
    return 0;
}

void TerminalBackend::leave_graphics() {
    if (!surface_) return;
    surface_ = nullptr;
    if (kitty_used_) {
        std::string del = graphics::kitty_delete_sequence();
        write_tty(del.data(), del.size());
        kitty_used_ = false;
    }
    clearok(curscr, TRUE);
    drawn_generation_ = ~0ull;
    present();
}

void TerminalBackend::send_image() {
    std::string frame = presenter_ == graphics::PresenterKind::kitty ? graphics::encode_kitty(*surface_, caps_)
                                                                      : graphics::encode_sixel(*surface_, caps_);
    if (presenter_ == graphics::PresenterKind::kitty) kitty_used_ = true;
    std::string out = "\0337\033[H";
    out += frame;
    out += "\0338";
    write_tty(out.data(), out.size());
}

void TerminalBackend::present_surface() {
    if (shown_surface_generation_ == surface_->generation()) return;
    shown_surface_generation_ = surface_->generation();
    notice_shown_ = false;
    if (presenter_ != graphics::PresenterKind::braille) {
        erase();
        refresh();
        curs_set(0);
        send_image();
        return;
    }
    static graphics::CellGrid cells;
    graphics::render_braille(*surface_, cells);
    wchar_t row[graphics::Surface::kWidth / 8 + 1];
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            char32_t ch = cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            row[c] = ch == 0 ? L' ' : static_cast<wchar_t>(ch);
        }
        row[80] = 0;
        mvaddnwstr(r, 0, row, 80);
    }
    curs_set(0);
    refresh();
}

} // namespace jex::terminal
