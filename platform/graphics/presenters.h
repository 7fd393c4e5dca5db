#pragma once
// Encoders that turn the surface into what a terminal shows: a kitty graphics frame, a sixel
// frame, or a grid of braille cells with the surface's texts as real characters.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/surface.h"

namespace jex::graphics {

// What the terminal answered to the start-up queries, and its size now.
struct TerminalCaps {
    bool kitty = false;   // kitty graphics protocol
    bool sixel = false;   // DA1 reply lists 4
    bool tmux = false;    // inside tmux: kitty sequences are wrapped for its passthrough
    int cell_width = 0;   // pixels per cell, 0 when unknown
    int cell_height = 0;
    int columns = 80;     // the whole text area; the picture must fit in it
    int rows = 25;
    int graphics_width = 0; // the terminal's largest sixel picture, 0 when it did not say
    int graphics_height = 0;
};

enum class PresenterKind : std::uint8_t { kitty, sixel, braille };

// Where the picture goes on the screen. The surface's rows are doubled (its pixels are twice as
// tall as wide), so the picture keeps 640:400. A whole-number scale gives every line the same
// width; when none fits, the surface is resampled to width x height instead (scale 0).
struct PictureFit {
    int width = 0; // pixels on the screen; 0: no picture fits
    int height = 0;
    int scale = 0;
    int columns = 0; // cells the picture covers (kitty)
    int rows = 0;
    int image_width = 0; // pixels sent, black padding included (kitty)
    int image_height = 0;
    bool operator==(const PictureFit&) const = default;
};

PictureFit fit_sixel(const TerminalCaps& caps);
PictureFit fit_kitty(const TerminalCaps& caps);

// The protocol the terminal answered for, when a picture of it fits; else braille.
PresenterKind choose_presenter(const TerminalCaps& caps);

// Complete escape sequences, written to the terminal with the cursor at the top left. Empty
// when no picture fits.
std::string encode_kitty(const Surface& surface, const TerminalCaps& caps);
std::string kitty_delete_sequence();

// What a kitty terminal shows of ours, so that the next frame sends only the rectangles that
// changed (a cursor step: the cursor's columns and the readout), edited into the image shown.
struct KittyShown {
    PictureFit fit; // width 0: nothing shown yet, the next frame is a whole one
    int stride = 0;
    std::vector<std::uint8_t> bits; // the picture's rows as last sent
};
// The whole frame when nothing (or something else) is shown, else the changes; empty when
// nothing changed. shown is brought up to date.
std::string encode_kitty_update(const Surface& surface, const TerminalCaps& caps, KittyShown& shown);
std::string encode_sixel(const Surface& surface, const TerminalCaps& caps);

// What a sixel terminal shows of ours. A sixel picture lands at the cursor's cell, so the next
// frame can send just the rectangles of cells whose pixels changed, each placed with a cursor
// move, over the picture shown.
struct SixelShown {
    PictureFit fit; // width 0: nothing shown yet, the next frame is a whole one
    int cell_width = 0;
    int cell_height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bits; // the picture's rows as last sent
};
// The whole frame (after "ESC [ H") when nothing or another fit is shown, else the changed cell
// rectangles, each after its cursor move; empty when nothing changed. shown is brought up to date.
std::string encode_sixel_update(const Surface& surface, const TerminalCaps& caps, SixelShown& shown);

// A sequence in the form tmux hands on to the terminal outside it (allow-passthrough).
std::string tmux_passthrough(const std::string& sequence);

// Text cells, each one Unicode code point: a braille pattern, a blank, or a text character.
// With a trace layout, each trace row is one text row (its label, high level in the top dots,
// low level in the bottom dots) and the cursor is a highlighted column; without one the whole
// bitmap is scaled to 80x25 cells.
struct CellGrid {
    int columns = 0;
    int rows = 0;
    std::vector<char32_t> cells;
    int cursor_column = -1; // shown in reverse video from cursor_top to cursor_bottom; -1: none
    int cursor_top = 0;
    int cursor_bottom = -1;
    char32_t at(int column, int row) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};
// columns x rows is the terminal's text area, at least 80x25.
void render_braille(const Surface& surface, int columns, int rows, CellGrid& grid);

} // namespace jex::graphics
