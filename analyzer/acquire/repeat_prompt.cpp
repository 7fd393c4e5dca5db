/*
 * Draws the repeat screen once, then runs a small line editor over the channel text until Enter
 * gives a list that parses or Esc leaves. Each pass redraws the entry, waits for one key and
 * applies it. The text lives outside the function, so an entry left with Esc is also offered
 * again.
 */
#include "analyzer/acquire/repeat_prompt.h"

#include <cstring>

#include "analyzer/acquire/repeat_condition.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

// Follows the text of draw_screen: thirteen line feeds lead to row 14, and a tab plus the ten
// characters of the label lead to column 19. Changing the lines above the label means changing
// these.
constexpr int kEntryRow = 14, kEntryColumn = 19, kMessageRow = 16;
constexpr std::size_t kMaxEntry = 40;

// Starts out empty, and stays terminated after each edit because strlen and the parser rely on it.
char entry[kMaxEntry + 1]; // the channels typed last, offered again

void draw_screen() {
    clear_screen();
    print_formatted("\n\t\t\tJEX LOGIC ANALYZER - REPEAT\n\n");
    print_formatted("\tAcquires again and again with the trigger and clock of the menu\n");
    print_formatted("\tand shows each capture in the timing view, keeping its window,\n");
    print_formatted("\tzoom, cursor and marker. Its keys all work meanwhile.\n\n");
    print_formatted("\tSpace holds the repeat and goes on again; Esc ends it, and the\n");
    print_formatted("\tlast whole capture stays, as after F4.\n\n");
    print_formatted("\tHold when a capture differs from the one before on channels\n");
    print_formatted("\t(e.g. 0-7,10 or D4 D5; empty: never; Esc: back to the menu)\n\n");
    print_formatted("\tCHANNELS: ");
}

void show_entry(std::size_t length) {
    move_cursor(kEntryColumn, kEntryRow);
    // Padded to the full 40 columns so that a character just deleted is wiped from the screen.
    print_formatted("%-*s", static_cast<int>(kMaxEntry), entry);
    move_cursor(kEntryColumn + static_cast<int>(length), kEntryRow);
}

void show_message(const char* text) {
    move_cursor(9, kMessageRow);
    print_formatted("%-60s", text);
}

} // namespace

bool ask_repeat_channels(std::uint16_t& watched) {
    draw_screen();
    std::size_t length = std::strlen(entry);
    for (;;) {
        show_entry(length);
        const std::uint8_t c = key::character(read_key());
        if (c == 0x1B) return false;
        // A rejected line leaves watched as it was and falls through to the message, with the text
        // kept for editing.
        if (c == '\r' && parse_channel_mask(entry, watched)) return true;
        if (c == '\r') show_message("channels are 0 to 15: 0-7,10 or D4 D5 - change the line");
        if ((c == '\b' || c == 0x7F) && length > 0) entry[--length] = '\0';
        if (c >= 0x20 && c < 0x7F && length < kMaxEntry) {
            entry[length++] = static_cast<char>(c);
            entry[length] = '\0';
        }
    }
}

} // namespace jex::analyzer
