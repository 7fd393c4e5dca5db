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
    "T, keypad 5    back to the trigger (clock 0); 5 as well",
    "G              to the timing view's marker (its row is marked M)",
    "S              search for a pattern (the row found is marked >)",
    "N, B           next / previous place where the pattern begins",
    "F, R           next / previous row that matches the pattern",
    "D              protocol decoding: a decoder stack, Enter runs it",
    "<, >           previous / next annotation of the decode column",
    "F1             this help",
    "Esc            back to the menu",
};

constexpr std::array kTimingKeys = {
    "Home, End     first / last window",
    "PgUp, PgDn    half a window back / on",
    "T, keypad 5   back to the trigger (clock 0); 5 as well",
    "Left, Right   cursor one sample, or one column zoomed out",
    "+, -          zoom in / out around the cursor",
    "M             marker to the cursor; on the marker, remove it",
    "G             cursor to the marker",
    "Up, Down      choose a channel: its pulse under the title",
    "C             that line: the pulse, or edges marker to cursor",
    "[, ]          previous / next change of that channel",
    "S             search for a pattern",
    "N, B          next / previous place where the pattern begins",
    "F, R          next / previous sample that matches the pattern",
    "D             protocol decoding: rows of boxes under the channel",
    "<, >          previous / next annotation",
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
// terminal shows the surface's texts as characters. A line of the work the view does (the
// repeat's keys) comes last, and the closing line closer to fit.
void show_timing_help(const char* work_line) {
    gfx::setwritemode(gfx::kCopyMode);
    gfx::cleardevice();
    gfx::settracelayout({}); // no trace rows here: a text fallback shows the lines as they lie
    const char* title = "JEX LOGIC ANALYZER - TIMING KEYS";
    gfx::outtextxy(319 - gfx::textwidth(title) / 2, 8, title);
    int y = 32;
    for (const char* line : kTimingKeys) {
        gfx::outtextxy(64, y, line);
        y += 8;
    }
    if (work_line) {
        gfx::outtextxy(64, y, work_line);
        y += 8;
    }
    gfx::outtextxy(64, y + (work_line ? 8 : 16), kAnyKey);
    wait_for_any_key();
}

} // namespace jex::analyzer
