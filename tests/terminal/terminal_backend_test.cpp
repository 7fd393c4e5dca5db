// What the terminal backend draws, seen through libvterm on the other side of a pty.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "console/key_codes.h"
#include "platform/graphics/presenters.h"
#include "platform/graphics/surface.h"
#include "tests/terminal/pty_backend.h"

namespace {

using jex::testing::PtyBackend;
namespace key = jex::key;
namespace graphics = jex::graphics;

void write_menu_like(jex::screen::TextScreen& s) {
    s.clear();
    s.write("\n\t\t\tTITLE LINE\n\n\t\t\tF2  - value 1\n");
    s.move_cursor(79, 25); // the last column would wrap and scroll
    s.write("#");
    s.move_cursor(10, 20);
}

TEST(TerminalBackend, ModelDrawnAtTopLeftWithCursorWhereTheModelHasIt) {
    PtyBackend pty("xterm-256color", 30, 100); // larger than the model: it stays top left
    write_menu_like(pty.backend().screen());
    pty.backend().flush();
    pty.drain();
    EXPECT_EQ(pty.row(1), std::string(24, ' ') + "TITLE LINE");
    EXPECT_EQ(pty.row(3), std::string(24, ' ') + "F2  - value 1");
    EXPECT_EQ(pty.row(24), std::string(78, ' ') + "#");
    EXPECT_EQ(pty.row(25), "");
    EXPECT_EQ(pty.cursor_row(), 19);
    EXPECT_EQ(pty.cursor_column(), 9);
    EXPECT_TRUE(pty.cursor_visible());
}

TEST(TerminalBackend, OutputOnlyWhenTheModelChanged) {
    PtyBackend pty("xterm-256color");
    write_menu_like(pty.backend().screen());
    pty.backend().flush();
    pty.drain();
    std::size_t full = pty.bytes_written();
    pty.backend().flush();
    pty.drain();
    EXPECT_EQ(pty.bytes_written(), full);

    // A redraw of the same text writes nothing; a changed digit writes little.
    write_menu_like(pty.backend().screen());
    pty.backend().flush();
    pty.drain();
    EXPECT_LT(pty.bytes_written() - full, 16u);
    auto& s = pty.backend().screen();
    s.move_cursor(37, 4);
    s.write("2");
    pty.backend().flush();
    pty.drain();
    EXPECT_EQ(pty.row(3), std::string(24, ' ') + "F2  - value 2");
}

// Typeahead: while keys wait the screen is not drawn; it is drawn, as the last key left it,
// before read_key waits for the next one.
TEST(TerminalBackend, ReadKeyDrawsOnlyWhenNoKeyWaits) {
    PtyBackend pty("xterm-256color");
    auto& s = pty.backend().screen();
    s.write("FIRST");
    pty.backend().flush();
    pty.drain();
    ASSERT_EQ(pty.row(0), "FIRST");
    s.clear();
    s.write("SECOND");
    pty.send("ab");
    ASSERT_TRUE(pty.wait_for_input(2));
    EXPECT_EQ(pty.backend().read_key(), key::from_char('a'));
    s.write(" THIRD");
    EXPECT_EQ(pty.backend().read_key(), key::from_char('b'));
    pty.drain();
    EXPECT_EQ(pty.row(0), "FIRST");

    std::uint16_t third = 0;
    std::thread reader([&] { third = pty.backend().read_key(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (pty.row(0) != "SECOND THIRD" && std::chrono::steady_clock::now() < deadline) pty.drain();
    EXPECT_EQ(pty.row(0), "SECOND THIRD");
    pty.send("c");
    reader.join();
    EXPECT_EQ(third, key::from_char('c'));
}

TEST(TerminalBackend, PollingShowsOutputWithoutReadingKeys) {
    PtyBackend pty("xterm-256color");
    pty.backend().screen().write("TRIGGERED");
    bool shown = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        ASSERT_FALSE(pty.backend().key_waiting());
        pty.drain();
        shown = pty.row(0) == "TRIGGERED";
    }
    EXPECT_TRUE(shown);
}

TEST(TerminalBackend, TooSmallShowsNoticeIgnoresKeysUntilResized) {
    PtyBackend pty("xterm-256color", 24, 80);
    pty.backend().screen().write("MENU");
    pty.backend().flush();
    pty.drain();
    EXPECT_EQ(pty.row(0), "terminal is 80x24; jexlogic needs 80x25 - please enlarge it");
    pty.send("ab");
    EXPECT_FALSE(pty.backend().key_waiting());

    pty.resize(25, 80);
    EXPECT_FALSE(pty.backend().key_waiting()); // takes the resize: the menu is drawn again
    pty.send("c");
    EXPECT_EQ(pty.keys_until(key::from_char('c')), std::vector<std::uint16_t>{key::from_char('c')});
    EXPECT_EQ(pty.row(0), "MENU");
}

// Keys typed at the notice but read only after the terminal grew are still the notice's: they
// are dropped, whichever the program sees first, the keys or the resize.
TEST(TerminalBackend, KeysTypedAtTheNoticeAreDroppedWhenReadAfterTheResize) {
    PtyBackend pty("xterm-256color", 24, 80);
    pty.backend().screen().write("MENU");
    pty.backend().flush();
    pty.drain();
    ASSERT_EQ(pty.row(0), "terminal is 80x24; jexlogic needs 80x25 - please enlarge it");
    pty.send("ab\033OP");
    pty.resize(25, 80);
    EXPECT_FALSE(pty.backend().key_waiting());
    pty.send("c");
    EXPECT_EQ(pty.keys_until(key::from_char('c')), std::vector<std::uint16_t>{key::from_char('c')});
    EXPECT_EQ(pty.row(0), "MENU");
}

class GraphicsTest : public ::testing::Test {
protected:
    static graphics::Surface& drawn_surface() {
        static graphics::Surface surface;
        surface.clear();
        for (int x = 0; x < 640; ++x) surface.set_pixel(x, 100, true);
        surface.touch();
        return surface;
    }
    // A terminal that draws pictures, with cells of 10x20 pixels.
    static graphics::TerminalCaps picture_caps(bool kitty) {
        graphics::TerminalCaps caps;
        (kitty ? caps.kitty : caps.sixel) = true;
        caps.cell_width = 10;
        caps.cell_height = 20;
        return caps;
    }
};

TEST_F(GraphicsTest, SixelFrameBetweenCursorSaveAndRestoreThenTextComesBack) {
    const graphics::TerminalCaps caps = picture_caps(false);
    PtyBackend pty("xterm-256color", 25, 80, caps);
    pty.backend().screen().write("MENU TEXT");
    pty.backend().flush();
    pty.drain();
    graphics::Surface& surface = drawn_surface();
    ASSERT_EQ(pty.backend().enter_graphics(surface), 0);
    pty.clear_raw();
    pty.backend().flush();
    pty.drain();
    std::string frame = "\0337\033[H" + graphics::encode_sixel(surface, caps) + "\0338";
    EXPECT_NE(pty.raw().find(frame), std::string::npos);
    EXPECT_FALSE(pty.cursor_visible());

    // The same generation is not sent again.
    pty.clear_raw();
    pty.backend().flush();
    pty.drain();
    EXPECT_EQ(pty.raw().find("\0337"), std::string::npos);

    pty.backend().leave_graphics();
    pty.drain();
    EXPECT_EQ(pty.row(0), "MENU TEXT");
    EXPECT_TRUE(pty.cursor_visible());
}

TEST_F(GraphicsTest, KittyImageDeletedOnLeave) {
    const graphics::TerminalCaps caps = picture_caps(true);
    PtyBackend pty("xterm-256color", 25, 80, caps);
    graphics::Surface& surface = drawn_surface();
    ASSERT_EQ(pty.backend().enter_graphics(surface), 0);
    pty.backend().flush();
    pty.drain();
    EXPECT_NE(pty.raw().find(graphics::encode_kitty(surface, caps)), std::string::npos);
    pty.clear_raw();
    pty.backend().leave_graphics();
    pty.drain();
    EXPECT_NE(pty.raw().find(graphics::kitty_delete_sequence()), std::string::npos);
}

TEST_F(GraphicsTest, BrailleCellsDrawnThroughCurses) {
    PtyBackend pty("xterm-256color");
    graphics::Surface& surface = drawn_surface();
    ASSERT_EQ(pty.backend().enter_graphics(surface), 0);
    pty.backend().flush();
    pty.drain();
    graphics::CellGrid cells{};
    graphics::render_braille(surface, 80, 25, cells);
    int differing = 0;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            char32_t want = cells.at(c, r);
            std::uint32_t got = pty.cell(r, c);
            if (!(got == want || (got == 0 && (want == U' ' || want == 0)) || (got == ' ' && want == 0))) ++differing;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(pty.cursor_visible());
}

// A resize while the picture is up: measured again, the picture redrawn at the new fit; too
// small shows the notice instead (wrapped between words), and the picture comes back.
TEST_F(GraphicsTest, ResizeRefitsTheSixelPictureAndTooSmallShowsTheNotice) {
    const graphics::TerminalCaps caps = picture_caps(false);
    PtyBackend pty("xterm-256color", 25, 80, caps);
    ASSERT_EQ(pty.backend().enter_graphics(drawn_surface()), 0);
    pty.backend().flush();
    pty.drain();
    EXPECT_NE(pty.raw().find("\"1;1;640;400#"), std::string::npos);
    const struct {
        int rows, columns;
        const char* shown; // in the raw output, or the notice's first row when it starts "terminal"
    } steps[] = {
        {50, 200, "\"1;1;1280;800#"}, // 2000 x 980 pixels of text area
        {25, 40, "terminal is 40x25; jexlogic needs 80x25"},
        {25, 80, "\"1;1;640;400#"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shown);
        pty.clear_raw();
        pty.resize(step.rows, step.columns);
        pty.send("z");
        pty.keys_until(key::from_char('z'));
        pty.backend().flush();
        pty.drain();
        if (std::string(step.shown).rfind("terminal", 0) == 0) {
            EXPECT_EQ(pty.row(0), step.shown);
            EXPECT_EQ(pty.row(1), "- please enlarge it");
        } else {
            EXPECT_NE(pty.raw().find(step.shown), std::string::npos);
        }
    }
}

// Late answers to the start-up queries arrive among the keys and are dropped whole.
TEST_F(GraphicsTest, LateQueryAnswersNeverBecomeKeys) {
    PtyBackend pty("xterm-256color");
    pty.send("\033_Gi=31;OK\033\\a\033[?2;0;480;325S\033[6;20;9tb\033[?63;1;2;4;6;9;15;16;22;28cz");
    const std::vector<std::uint16_t> keys = pty.keys_until(key::from_char('z'));
    EXPECT_EQ(keys, (std::vector<std::uint16_t>{key::from_char('a'), key::from_char('b'), key::from_char('z')}));
    // An answer cut short never swallows the keys after it.
    pty.send("\033_Gi=31;O\r\033_Gi=31\033[Az");
    EXPECT_EQ(pty.keys_until(key::from_char('z')), (std::vector<std::uint16_t>{key::Enter, key::Up, key::from_char('z')}));
}

// An answer to the start-up queries that comes after their wait (a slow link) is taken when it
// comes: the picture is fitted again, as after a resize, without a key.
TEST_F(GraphicsTest, LateAnswersRefitThePicture) {
    const struct {
        const char* answer;
        const char* frame; // what the new fit sends
    } cases[] = {
        {"\033[?62;4;22c", "\0337\033[H\033P0;1;0q\"1;1;640;400"},
        {"\033_Gi=31;OK\033\\", "\0337\033[H\033_Ga=T"},
        {"\033[?2;0;800;480S\033[?2;0;1000;1000S\033[?63;4c", "\0337\033[H\033P0;1;0q\"1;1;640;400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer + 1);
        graphics::TerminalCaps caps;
        caps.cell_width = 10;
        caps.cell_height = 20;
        PtyBackend pty("xterm-256color", 25, 80, caps);
        if (std::string(c.answer).find('S') != std::string::npos) {
            caps.cell_width = caps.cell_height = 0; // the sixel area gives the cell size
            pty.backend().set_caps(caps);
        }
        ASSERT_EQ(pty.backend().enter_graphics(drawn_surface()), 0);
        pty.backend().flush();
        pty.drain();
        EXPECT_EQ(pty.raw().find("\033P"), std::string::npos);
        EXPECT_EQ(pty.raw().find("\033_G"), std::string::npos);
        pty.clear_raw();
        pty.send(std::string(c.answer) + "z");
        EXPECT_EQ(pty.keys_until(key::from_char('z')), std::vector<std::uint16_t>{key::from_char('z')});
        pty.backend().flush();
        pty.drain();
        EXPECT_NE(pty.raw().find(c.frame), std::string::npos);
    }
}

// The braille rows use the whole width they get, and take a new width at once.
TEST_F(GraphicsTest, BrailleRowsRefitToANewWidth) {
    static graphics::Surface surface;
    surface.clear();
    surface.set_layout({1, 42, 10, 1, 5, 20, 2, 40});
    for (int x = 20; x < 640; ++x) surface.set_pixel(x, 43, true); // one trace, high throughout
    for (int y = 40; y < 200; ++y) surface.xor_pixel(330, y);        // the cursor on step 155
    PtyBackend pty("xterm-256color");
    ASSERT_EQ(pty.backend().enter_graphics(surface), 0);
    const struct {
        int columns, last_trace_column;
    } widths[] = {{80, 79}, {320, 311}, {100, 79}};
    for (const auto& w : widths) {
        SCOPED_TRACE(w.columns);
        pty.resize(25, w.columns);
        pty.send("z");
        pty.keys_until(key::from_char('z'));
        pty.backend().flush();
        pty.drain();
        const std::uint32_t last = pty.cell(5, w.last_trace_column);
        ASSERT_TRUE(last >= 0x2800 && last <= 0x28FF) << last;
        EXPECT_EQ((last - 0x2800) & 0xC1, 0x01u) << "high: a top dot, no bottom dot";
        EXPECT_TRUE(pty.cell(5, w.last_trace_column + 1) == 0 || pty.cell(5, w.last_trace_column + 1) == ' ');
    }
}

TEST_F(GraphicsTest, TooSmallTerminalRefusesGraphics) {
    PtyBackend pty("xterm-256color", 25, 79);
    EXPECT_EQ(pty.backend().enter_graphics(drawn_surface()), -3);
}

} // namespace
