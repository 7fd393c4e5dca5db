#include "analyzer/views/view_help.h"

#include <array>

#include "console/console.h"
#include "platform/graphics/graphics.h"

namespace jex::analyzer {
namespace gfx = jex::graphics;
namespace {

constexpr std::array kListingKeys = {
    "Home, End      first / last page",
    "PgUp, PgDn     20 rows back / on",
    "keypad 5       back to the trigger (clock 0)",
    "S              search for a pattern",
    "N, B           next / previous match of the last pattern (row marked >)",
    "D              protocol decoding: a decoder stack, Enter runs it",
    "               a row marked M is the timing view's marker",
    "F1             this help",
    "Esc            back to the menu",
};

constexpr std::array kTimingKeys = {
    "Home, End     first / last window",
    "PgUp, PgDn    half a window back / on",
    "keypad 5      back to the trigger (clock 0)",
    "Left, Right   cursor one sample, or one column zoomed out",
    "+, -          zoom in / out around the cursor",
    "M             set / remove the marker at the cursor",
    "Up, Down      choose a channel",
    "[, ]          previous / next change of that channel",
    "S             search for a pattern",
    "N, B          next / previous match of the last pattern",
    "W             save the picture as a PNG file",
    "F1            this help",
    "Esc           back to the menu",
};

constexpr const char* kAnyKey = "any key goes back";

} // namespace

void show_listing_help() {
    clear_screen();
    print_formatted("\n\t\t\tSTATE LISTING KEYS\n\n");
    for (const char* line : kListingKeys) print_formatted("\t%s\n", line);
    print_formatted("\n\t%s", kAnyKey);
    wait_for_any_key();
}

// One line per 8-pixel row, as on the text screen, so the lines keep their rows when a
// terminal shows the surface's texts as characters.
void show_timing_help() {
    gfx::setwritemode(gfx::kCopyMode);
    gfx::cleardevice();
    const char* title = "JEX LOGIC ANALYZER - TIMING KEYS";
    gfx::outtextxy(319 - gfx::textwidth(title) / 2, 8, title);
    int y = 32;
    for (const char* line : kTimingKeys) {
        gfx::outtextxy(64, y, line);
        y += 8;
    }
    gfx::outtextxy(64, y + 16, kAnyKey);
    wait_for_any_key();
}

} // namespace jex::analyzer
