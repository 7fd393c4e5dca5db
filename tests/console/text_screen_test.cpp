/*
 * Checks the 80 by 25 text screen: how writing moves the cursor, wraps and scrolls, and what
 * clearing resets. Rows passed to line() count from 0, while cursor rows and columns count from 1.
 * line() leaves out trailing blanks.
 */
#include <string>

#include <gtest/gtest.h>

#include "console/text_screen.h"

namespace jex::screen {
namespace {

TEST(TextScreen, NewlineTabsAndWrap) {
    TextScreen s;
    s.write("ab\n\t\t\tmenu\tx");
    EXPECT_EQ(s.line(0), "ab");
    EXPECT_EQ(s.line(1), std::string(24, ' ') + "menu    x") << "three tabs reach column 25";
    s.clear();
    s.write(std::string(79, '.') + "\t" + "y");
    EXPECT_EQ(s.line(0), std::string(79, '.'));
    EXPECT_EQ(s.line(1), "y") << "a tab at column 80 ends the line, it does not fill the next";
    s.clear();
    s.write(std::string(81, 'z'));
    EXPECT_EQ(s.line(1), "z");
    EXPECT_EQ(s.cursor_column(), 2);
    EXPECT_EQ(s.cursor_row(), 2);
}

TEST(TextScreen, ScrollsAtTheBottom) {
    TextScreen s;
    for (int i = 0; i < 26; ++i) s.write("line " + std::to_string(i) + "\n");
    EXPECT_EQ(s.line(0), "line 2");
    EXPECT_EQ(s.line(23), "line 25");
    EXPECT_EQ(s.line(24), "");
    EXPECT_EQ(s.cursor_row(), 25);
    // Writing the last cell of the screen scrolls too.
    s.clear();
    s.move_cursor(80, 25);
    s.write("!");
    EXPECT_EQ(s.line(23), std::string(79, ' ') + "!");
}

TEST(TextScreen, MoveCursorOffTheScreenIsIgnored) {
    TextScreen s;
    s.move_cursor(34, 5);
    for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {34, 0}, {34, 26}, {-3, -3}}) s.move_cursor(column, row);
    EXPECT_EQ(s.cursor_column(), 34);
    EXPECT_EQ(s.cursor_row(), 5);
    s.put_char('X');
    EXPECT_EQ(s.line(4), std::string(33, ' ') + "X");
    EXPECT_EQ(s.cursor_column(), 35);
}

TEST(TextScreen, ClearBlanksAndHomesAndControlCharactersDoNotPrint) {
    TextScreen s;
    // The return puts X over a, and the backspace steps back so that Y replaces X. The cursor is
    // then on b, which the control character blanks.
    s.write("abc\rX\bY");
    EXPECT_EQ(s.line(0), "Ybc");
    s.write("\x01");
    EXPECT_EQ(s.line(0), "Y c") << "a control character takes a blank cell";
    auto before = s.generation();
    s.clear();
    EXPECT_GT(s.generation(), before);
    EXPECT_EQ(s.text(), std::string(25, '\n'));
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_EQ(s.cursor_row(), 1);
}

} // namespace
} // namespace jex::screen
