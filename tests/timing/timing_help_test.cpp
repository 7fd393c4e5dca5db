// F1 in the timing view: the key help, as pixels and as the braille fallback shows it.
#include <string>

#include "platform/graphics/presenters.h"
#include "tests/timing/timing_fixture.h"

namespace jex::testing {
namespace {

using graphics::CellGrid;
using graphics::Surface;

std::string grid_row(const CellGrid& g, int row) {
    std::string out;
    for (int c = 0; c < g.columns; ++c) out += g.at(c, row) < 0x80 ? static_cast<char>(g.at(c, row)) : '#';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

class TimingHelpTest : public TimingKeysTest {};

// The help shows in the window's place with a line per text row; the braille fallback shows each
// line as text on its own row, whole, with no cursor column and no stray dots.
TEST_F(TimingHelpTest, EveryLineStandsWholeOnARowOfItsOwnInTheBrailleFallback) {
    run({key::Down, key::F1, key::from_char('x')});
    const Surface& help = frames[2].picture;
    ASSERT_GE(help.texts().size(), 10u);
    CellGrid grid;
    graphics::render_braille(help, 80, 25, grid);
    EXPECT_EQ(grid.cursor_column, -1);
    for (const Surface::Text& t : help.texts()) {
        ASSERT_EQ(t.y % 8, 0) << t.text;
        const std::string row = grid_row(grid, t.y / 8);
        EXPECT_EQ(row, std::string(static_cast<std::size_t>(t.x / 8), ' ') + t.text);
    }
    for (int r = 0; r < grid.rows; ++r) EXPECT_EQ(grid_row(grid, r).find('#'), std::string::npos) << grid_row(grid, r);
    for (const char* line : {"PgUp, PgDn", "M ", "W ", "F1 "}) {
        bool found = false;
        for (const Surface::Text& t : help.texts()) found |= t.text.rfind(line, 0) == 0;
        EXPECT_TRUE(found) << line;
    }
    EXPECT_EQ(last().picture.bits(), frames[1].picture.bits()) << "any key goes back to the view as it was";
}

} // namespace
} // namespace jex::testing
