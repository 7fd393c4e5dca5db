#pragma once
// Encoders that turn the surface into what a terminal shows: a kitty graphics frame, a sixel
// frame, or a grid of braille cells with the surface's texts as real characters.
#include <array>
#include <cstdint>
#include <string>

#include "platform/graphics/surface.h"

namespace jex::graphics {

// What the terminal answered to the start-up queries.
struct TerminalCaps {
    bool kitty = false;   // kitty graphics protocol
    bool sixel = false;   // DA1 reply lists 4
    int cell_width = 0;   // pixels per cell, 0 when unknown
    int cell_height = 0;
    int columns = 80;     // text area the image must fit in
    int rows = 25;
};

enum class PresenterKind : std::uint8_t { kitty, sixel, braille };

PresenterKind choose_presenter(const TerminalCaps& caps);

// Complete escape sequences, to be written to the terminal after the cursor is put at the top left.
std::string encode_kitty(const Surface& surface, const TerminalCaps& caps);
std::string kitty_delete_sequence();
std::string encode_sixel(const Surface& surface, const TerminalCaps& caps);

// 80x25 cells, each one Unicode code point: a braille pattern, a blank, or a text character.
using CellGrid = std::array<std::array<char32_t, 80>, 25>;
void render_braille(const Surface& surface, CellGrid& cells);

} // namespace jex::graphics
