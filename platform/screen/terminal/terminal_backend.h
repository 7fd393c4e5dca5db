#pragma once
// The console on a real terminal: the 80x25 text model drawn at the top left of the alternate
// screen, keys decoded to BIOS words, and graphics mode shown as a kitty or sixel image or as
// braille cells. curses sets the terminal up and knows its key sequences; keys are read in
// chunks, and what is shown goes out as one write per update, made from a model of the
// terminal's cells (only what changed is sent).
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>

#include "platform/graphics/presenters.h"
#include "platform/screen/terminal/cell_frame.h"
#include "platform/screen/terminal/cell_update.h"
#include "platform/screen/terminal/terminal_input.h"
#include "console/console_backend.h"

struct screen; // ncurses' SCREEN

namespace jex::terminal {

class TerminalBackend final : public screen::ConsoleBackend {
public:
    // Runs newterm on the given streams with the given terminal type (nullptr: $TERM). caps is
    // what the start-up queries found; it decides how graphics mode is shown.
    TerminalBackend(std::FILE* in, std::FILE* out, const char* term, const graphics::TerminalCaps& caps);
    ~TerminalBackend() override; // leaves the alternate screen and restores the terminal modes
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    screen::TextScreen& screen() override { return screen_; }
    std::uint16_t read_key() override;
    bool key_waiting() override;
    bool typeahead() override;
    void flush() override;

    int enter_graphics(const graphics::Surface& surface) override;
    void leave_graphics() override;

    // Whether curses can draw on this terminal type (nullptr: $TERM): known, with cursor motion.
    // Checked before the start-up queries, so a refused terminal gets no query bytes either.
    static bool usable(const char* term, int out_fd);
    // False when curses could not start on the terminal type (unknown, or lacking cursor motion).
    bool ok() const { return term_ != nullptr; }
    // Leaves curses mode for good (idempotent); the destructor calls it.
    void close();
    bool too_small() const;
    // What the start-up queries found, once they are done (they go out on the alternate screen).
    void set_caps(const graphics::TerminalCaps& caps);

    // Keys that wait at most; beyond them input stays with the terminal until these are read.
    static constexpr std::size_t kQueuedKeys = 4096;

private:
    void present();          // the notice, the model or the surface, in one write
    void draw_text();
    void draw_notice();
    void present_surface();
    void present_braille(bool fresh);
    void send_image(bool fresh);
    void send_graphics(const std::string& sequence);
    void delete_kitty_image();
    void measure();
    std::string string_body();
    void write_out();
    void write_tty(const char* data, std::size_t size);
    // One getch() result into the queue (resize handled here); false when nothing came.
    bool take_input(int code);
    void poll_input();
    bool lone_escape();
    bool size_grew();
    void drop_notice_typeahead();
    void redraw_all();
    void resized();
    void redraw_after_tmux();
    std::string sequence_tail();
    void late_answer(const std::string& answer);

    ::screen* term_ = nullptr;
    std::unique_ptr<TerminalInput> input_;
    std::FILE* out_;
    int out_fd_;
    graphics::TerminalCaps caps_;
    std::string answers_; // to the start-up queries, in order, as far as they have come
    screen::TextScreen screen_;
    std::deque<std::uint16_t> keys_;
    CellUpdate cells_;
    CellFrame wanted_;
    std::string out_buffer_; // the update being put together
    bool text_frame_ = false; // wanted_ holds the text model (not the notice or braille)

    std::uint64_t drawn_generation_ = ~0ull;
    bool notice_shown_ = false;
    const graphics::Surface* surface_ = nullptr;
    graphics::PresenterKind presenter_ = graphics::PresenterKind::braille;
    graphics::PresenterKind shown_presenter_ = graphics::PresenterKind::braille;
    std::uint64_t shown_surface_generation_ = ~0ull;
    bool kitty_used_ = false;
    graphics::KittyShown kitty_shown_;
    graphics::SixelShown sixel_shown_;
    long long last_refresh_ms_ = 0;
    long long redraw_at_ms_ = 0; // a redraw waiting for tmux, 0: none
};

} // namespace jex::terminal
