// The control sequences as read from real terminal descriptions.
#include <string>

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include "platform/screen/terminal/terminal_strings.h"

namespace {

TEST(TerminalStrings, MovesAreFormattedWhereTheDescriptionHasTheEcmaForms) {
    const struct {
        const char* term;
        bool ecma, column, relative, last_cell_safe;
        // Row and column count from 1 in the ECMA form, so 4 and 9 become 5;10; vt52 adds 32 to
        // each instead, giving '$' (36) and ')' (41).
        const char* move_to_4_9; // row 4, column 9 (0-based)
    } cases[] = {
        {"xterm-256color", true, true, true, true, "\033[5;10H"},
        {"tmux-256color", true, true, true, true, "\033[5;10H"},
        {"vt100", true, false, true, true, "\033[5;10H"}, // padding left out
        {"vt52", false, false, false, true, "\033Y$)"}, // no automatic margin: nothing wraps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        int error = 0;
        // Must come before strings_from_terminfo, which is given no terminal name. With a non-null
        // error pointer, an unknown name returns ERR instead of ending the test program.
        ASSERT_EQ(setupterm(c.term, -1, &error), OK);
        const jex::terminal::TerminalStrings s = jex::terminal::strings_from_terminfo();
        EXPECT_EQ(s.ecma_moves, c.ecma);
        EXPECT_EQ(s.column_move, c.column);
        EXPECT_EQ(s.relative_moves, c.relative);
        EXPECT_EQ(s.last_cell_safe, c.last_cell_safe);
        // "$<" opens a terminfo padding delay, which would show up as text if written without
        // tputs.
        EXPECT_EQ(s.clear.find("$<"), std::string::npos);
        std::string move;
        jex::terminal::append_absolute_move(s, 4, 9, move);
        EXPECT_EQ(move, c.move_to_4_9);
        // Frees this case's description before the next setupterm replaces cur_term.
        del_curterm(cur_term);
    }
}

} // namespace
