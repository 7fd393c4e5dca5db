// The cell updates played on libvterm: whatever was shown before, the terminal ends showing the
// wanted cells, attributes and cursor, in few bytes.
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <vterm.h>

#include "platform/screen/terminal/cell_update.h"

namespace {

using jex::terminal::CellFrame;
using jex::terminal::CellUpdate;

class Terminal {
public:
    Terminal(int rows, int columns) : vt_(vterm_new(rows, columns)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        static VTermScreenCallbacks callbacks{};
        callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
            if (prop == VTERM_PROP_CURSORVISIBLE) *static_cast<bool*>(user) = val->boolean != 0;
            return 1;
        };
        vterm_screen_set_callbacks(screen_, &callbacks, &cursor_visible_);
        vterm_screen_reset(screen_, 1);
    }
    ~Terminal() { vterm_free(vt_); }
    void play(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    // The first difference from the wanted frame, or "".
    std::string differs_from(const CellFrame& want) const {
        for (int r = 0; r < want.height; ++r) {
            for (int c = 0; c < want.width; ++c) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
                const std::uint32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
                const std::uint32_t wanted = want.at(r, c) & ~CellFrame::kReverse;
                const bool reverse = (want.at(r, c) & CellFrame::kReverse) != 0;
                if (shown != wanted || (cell.attrs.reverse != 0) != reverse)
                    return "cell " + std::to_string(r) + "," + std::to_string(c) + ": " + std::to_string(shown) + " not " +
                           std::to_string(wanted) + (reverse ? " reversed" : "");
            }
        }
        if (cursor_visible_ != want.cursor_on) return "cursor visibility";
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        if (want.cursor_on && (pos.row != want.cursor_row || pos.col != want.cursor_column)) return "cursor position";
        return "";
    }

private:
    VTerm* vt_;
    VTermScreen* screen_;
    bool cursor_visible_ = true;
};

// A frame of text rows, braille cells and reversed cells with runs of blanks between, as dense
// as asked; the cursor somewhere.
CellFrame random_frame(std::mt19937& random, int rows, int columns, int density) {
    CellFrame f;
    f.reset(rows, columns);
    for (int r = 0; r < rows; ++r) {
        const int length = static_cast<int>(random() % static_cast<unsigned>(columns + 1));
        for (int c = 0; c < length; ++c) {
            if (static_cast<int>(random() % 100) >= density) continue;
            const unsigned kind = random() % 10;
            std::uint32_t cell = kind < 6 ? 'a' + random() % 26 : kind < 9 ? 0x2800 + random() % 256 : U' ';
            if (random() % 8 == 0) cell |= CellFrame::kReverse;
            f.at(r, c) = cell;
        }
    }
    f.cursor_on = random() % 3 != 0;
    f.cursor_row = static_cast<int>(random() % static_cast<unsigned>(rows));
    f.cursor_column = static_cast<int>(random() % static_cast<unsigned>(columns));
    return f;
}

// Small edits of a frame: a few cells here and there, a row's tail cleared.
CellFrame edited(CellFrame f, std::mt19937& random) {
    for (int n = static_cast<int>(random() % 12); n > 0; --n)
        f.at(static_cast<int>(random() % static_cast<unsigned>(f.height)), static_cast<int>(random() % static_cast<unsigned>(f.width))) =
            'A' + random() % 26;
    if (random() % 2) {
        const int r = static_cast<int>(random() % static_cast<unsigned>(f.height));
        for (int c = static_cast<int>(random() % static_cast<unsigned>(f.width)); c < f.width; ++c) f.at(r, c) = U' ';
    }
    f.cursor_row = static_cast<int>(random() % static_cast<unsigned>(f.height));
    return f;
}

TEST(CellUpdate, EveryUpdateEndsShowingTheWantedFrame) {
    const struct {
        int rows, columns;
        bool newline_returns;
    } sizes[] = {{25, 80, false}, {25, 80, true}, {30, 100, false}, {25, 320, false}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        Terminal term(size.rows, size.columns);
        CellUpdate update;
        update.set_newline_returns(size.newline_returns);
        std::mt19937 random(7);
        CellFrame want = random_frame(random, size.rows, size.columns, 60);
        for (int step = 0; step < 300; ++step) {
            want = step % 10 == 0 ? random_frame(random, size.rows, size.columns, static_cast<int>(random() % 100)) : edited(want, random);
            std::string bytes;
            update.update(want, bytes);
            // libvterm keeps no ONLCR of its own: what the tty would add, added here.
            if (size.newline_returns)
                for (std::size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; at += 2) bytes.insert(at, "\r");
            term.play(bytes);
            ASSERT_EQ(term.differs_from(want), "") << "step " << step;
        }
    }
}

TEST(CellUpdate, NothingForNoChangeAndFewBytesForAFewCells) {
    CellUpdate update;
    CellFrame want;
    want.reset(25, 80);
    for (int c = 0; c < 40; ++c) want.at(3, c + 20) = 'a' + c % 26;
    want.cursor_on = true;
    std::string bytes;
    update.update(want, bytes); // from an unknown screen: cleared, then drawn
    EXPECT_LT(bytes.find("\033[H\033[2J"), bytes.find('a'));
    bytes.clear();
    update.update(want, bytes);
    EXPECT_EQ(bytes, "");
    const struct {
        int row, column;
        std::uint32_t cell;
        const char* expected;
    } edits[] = {
        {3, 45, 'Z', "\033[46GZ\r"}, // the row is known: to the column, back with a carriage return
        {3, 47, 'Y', "\033[48GY\r"},
        {4, 0, 'X', "\r\nX\r"},     // the next row, where the cursor goes too
    };
    want.cursor_row = 3;
    want.cursor_column = 0;
    update.update(want, bytes);
    for (const auto& e : edits) {
        SCOPED_TRACE(e.expected + 1);
        want.at(e.row, e.column) = e.cell;
        want.cursor_row = e.row;
        bytes.clear();
        update.update(want, bytes);
        EXPECT_EQ(bytes, e.expected);
    }
}

// Gaps of a few unchanged cells are written again rather than jumped over, when that is shorter.
TEST(CellUpdate, ShortGapsAreWrittenAgainLongOnesJumped) {
    CellUpdate update;
    CellFrame want;
    want.reset(25, 80);
    const std::string row = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (std::size_t c = 0; c < row.size(); ++c) want.at(0, static_cast<int>(c)) = static_cast<unsigned char>(row[c]);
    std::string bytes;
    update.update(want, bytes);
    want.at(0, 1) = 'B';
    want.at(0, 3) = 'D';  // one unchanged cell between: written again
    want.at(0, 30) = '!'; // far: a move
    bytes.clear();
    update.update(want, bytes);
    EXPECT_EQ(bytes, "\033[2GBcD\033[31G!");
}

} // namespace
