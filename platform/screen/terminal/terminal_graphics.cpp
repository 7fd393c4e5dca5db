// Graphics mode of the terminal backend. A kitty or sixel picture goes between ESC 7 and ESC 8
// over blank cells, in the same write as the cells; the braille rendering is cells like text.
// Every new size is measured again and the picture redrawn at the fit for it.
#include <algorithm>
#include <string>

#include <curses.h>
#include <sys/ioctl.h>

#include "platform/graphics/surface.h"
#include "platform/screen/terminal/terminal_backend.h"
#include "platform/screen/terminal/terminal_query.h"

namespace jex::terminal {

void TerminalBackend::set_caps(const graphics::TerminalCaps& caps) {
    caps_ = caps;
    // What the start-up wait read: the answers (later ones add to them) and keys typed meanwhile.
    StartupRead read = take_startup_read();
    answers_ = std::move(read.answers);
    if (input_) input_->push_front(read.typed);
    measure();
    // A terminal that did not understand a query may have printed some of it: draw afresh.
    cells_.forget();
}

// An answer to the start-up queries that came after their wait (a slow link): the caps are
// made again from all the answers so far, and a new fit is drawn as after a resize.
void TerminalBackend::late_answer(const std::string& answer) {
    answers_ += answer;
    graphics::TerminalCaps caps;
    caps.tmux = caps_.tmux;
    caps.columns = COLS;
    caps.rows = LINES;
    parse_replies(answers_, caps);
    caps.kitty = caps.kitty || caps_.kitty; // also what tmux told of the terminal outside it
    caps.sixel = caps.sixel || caps_.sixel;
    if (caps.cell_width == 0) {
        caps.cell_width = caps_.cell_width;
        caps.cell_height = caps_.cell_height;
    }
    if (caps.graphics_width == 0) {
        caps.graphics_width = caps_.graphics_width;
        caps.graphics_height = caps_.graphics_height;
    }
    const bool same = caps.kitty == caps_.kitty && caps.sixel == caps_.sixel && caps.cell_width == caps_.cell_width &&
                      caps.cell_height == caps_.cell_height && caps.graphics_width == caps_.graphics_width &&
                      caps.graphics_height == caps_.graphics_height;
    if (same) return;
    caps_ = caps;
    redraw_all();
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
    return 0;
}

// Goes out with the next update, ahead of whatever is drawn in the picture's place.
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
    cells_.forget(); // a sixel picture goes with the clear
    drawn_generation_ = ~0ull;
    present();
}

// Kitty sequences inside tmux go through its passthrough to the terminal outside.
void TerminalBackend::send_graphics(const std::string& sequence) {
    out_buffer_ += caps_.tmux ? graphics::tmux_passthrough(sequence) : sequence;
}

// A picture whole after a clear, else as the parts that changed.
void TerminalBackend::send_image(bool fresh) {
    if (presenter_ == graphics::PresenterKind::sixel) {
        if (fresh) sixel_shown_ = {};
        const std::string frame = graphics::encode_sixel_update(*surface_, caps_, sixel_shown_);
        if (frame.empty()) return;
        out_buffer_ += "\0337";
        out_buffer_ += frame; // a sixel terminal is the one we talk to
        out_buffer_ += "\0338";
        return;
    }
    if (fresh) kitty_shown_ = {};
    const std::string frame = graphics::encode_kitty_update(*surface_, caps_, kitty_shown_);
    if (frame.empty()) return;
    kitty_used_ = true;
    send_graphics("\0337" + frame + "\0338");
}

// The braille cells as the terminal's cells; only those that changed are sent.
void TerminalBackend::present_braille(bool fresh) {
    static graphics::CellGrid grid;
    graphics::render_braille(*surface_, COLS, LINES, grid);
    if (fresh) cells_.forget();
    wanted_.reset(LINES, COLS);
    text_frame_ = false;
    const int height = std::min(LINES, grid.rows), width = std::min(COLS, grid.columns);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const bool cursor = c == grid.cursor_column && r >= grid.cursor_top && r <= grid.cursor_bottom;
            wanted_.at(r, c) = static_cast<std::uint32_t>(grid.at(c, r)) | (cursor ? CellFrame::kReverse : 0);
        }
    }
    cells_.update(wanted_, out_buffer_);
}

void TerminalBackend::present_surface() {
    if (shown_surface_generation_ == surface_->generation() && shown_presenter_ == presenter_) return;
    if (shown_presenter_ != presenter_) {
        // A new size can call for another presenter: the old picture goes first.
        if (presenter_ != graphics::PresenterKind::kitty) delete_kitty_image();
        cells_.forget();
        shown_presenter_ = presenter_;
        shown_surface_generation_ = ~0ull;
    }
    const bool fresh = shown_surface_generation_ == ~0ull;
    shown_surface_generation_ = surface_->generation();
    notice_shown_ = false;
    if (presenter_ == graphics::PresenterKind::braille) return present_braille(fresh);
    // After entering, a resize or a notice, whatever was on the screen goes first.
    if (fresh) cells_.forget();
    wanted_.reset(LINES, COLS);
    text_frame_ = false;
    cells_.update(wanted_, out_buffer_);
    send_image(fresh);
}

} // namespace jex::terminal
