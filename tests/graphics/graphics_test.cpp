// The drawing operations, looked at pixel by pixel on the surface the backend was given.
#include <array>
#include <cstdint>
#include <string>

#include "platform/graphics/font8x8.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/surface_picture.h"
#include "tests/support/fixtures.h"

namespace jex::graphics {
namespace {

class GraphicsTest : public testing::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        ASSERT_EQ(registerbgidriver(&cga_driver_image), kCgaDriver);
        int driver = kCgaDriver, mode = kCgaHighMode;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), kGraphicsOk);
    }
    void TearDown() override {
        closegraph();
        ConsoleTest::TearDown();
    }
    static int lit_count() {
        int n = 0;
        for (int y = 0; y < Surface::kHeight; ++y)
            for (int x = 0; x < Surface::kWidth; ++x) n += surface().pixel(x, y);
        return n;
    }
};

TEST_F(GraphicsTest, InitgraphShowsAClearedSurfaceAndClosegraphLeaves) {
    EXPECT_EQ(console.surface(), &surface());
    EXPECT_EQ(lit_count(), 0);
    closegraph();
    EXPECT_FALSE(console.in_graphics());
    closegraph(); // a second close must not reach the backend again
    EXPECT_EQ(console.graphics_entries, 1);
}

TEST_F(GraphicsTest, InitgraphErrors) {
    closegraph();
    struct Case {
        int driver, mode, backend_failure, expected;
    };
    const Case cases[] = {
        {2, kCgaHighMode, 0, kErrBadDriver},
        {kCgaDriver, 3, 0, kErrBadMode},
        {kCgaDriver, kCgaHighMode, -2, -2},
        {kCgaDriver, kCgaHighMode, -3, -3},
    };
    for (const Case& c : cases) {
        console.graphics_failure = c.backend_failure;
        int driver = c.driver, mode = c.mode;
        initgraph(&driver, &mode, "");
        EXPECT_EQ(graphresult(), c.expected) << c.driver << " " << c.mode;
        EXPECT_EQ(driver, c.expected);
        EXPECT_FALSE(console.in_graphics());
    }
    EXPECT_STREQ(grapherrormsg(-2), console.graphics_error_text(-2));
    EXPECT_STREQ(grapherrormsg(kErrBadMode), "graphics mode not supported by the driver");
}

TEST_F(GraphicsTest, RegistrationRejectsAnythingButTheLinkedDriver) {
    DriverImage corrupt = cga_driver_image;
    corrupt.signature = 0;
    EXPECT_LT(registerbgidriver(&corrupt), 0);
    EXPECT_LT(registerbgidriver(nullptr), 0);
    EXPECT_EQ(graphresult(), kErrBadDriverImage);
    EXPECT_STRNE(grapherrormsg(kErrBadDriverImage), grapherrormsg(kErrNoDriver));
}

TEST_F(GraphicsTest, LinesIncludeBothEndsInEitherDirection) {
    struct Case {
        int x1, y1, x2, y2, pixels;
    };
    const Case cases[] = {
        {10, 10, 10, 10, 1}, {20, 30, 25, 30, 6}, {25, 31, 20, 31, 6}, {5, 40, 5, 199, 160},
        {100, 100, 110, 120, 21}, {639, 0, 600, 13, 40},
    };
    for (const Case& c : cases) {
        cleardevice();
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_TRUE(surface().pixel(c.x1, c.y1));
        EXPECT_TRUE(surface().pixel(c.x2, c.y2));
        EXPECT_EQ(lit_count(), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(GraphicsTest, XorModeFlipsAndCopyModeSets) {
    line(0, 50, 639, 50);
    setwritemode(kXorMode);
    line(100, 0, 100, 199); // crosses the copy line: the crossing pixel goes dark
    EXPECT_FALSE(surface().pixel(100, 50));
    EXPECT_TRUE(surface().pixel(100, 49));
    line(100, 0, 100, 199);
    EXPECT_TRUE(surface().pixel(100, 50));
    EXPECT_EQ(lit_count(), 640);
    setwritemode(kCopyMode);
    line(0, 50, 639, 50); // copy over lit pixels keeps them lit
    EXPECT_EQ(lit_count(), 640);
}

TEST_F(GraphicsTest, LinesOffTheSurfaceAreClipped) {
    line(-30000, 10, 30000, 10);
    line(-5, -5, -5, 300);
    line(700, 0, 900, 199);
    EXPECT_EQ(lit_count(), 640);
}

TEST_F(GraphicsTest, EmptyBarErasesCornersIncludedAndForgetsTextsItOverlaps) {
    setfillstyle(kSolidFill, 1);
    bar(0, 0, 639, 199);
    outtextxy(300, 100, "AB");   // 300..315 x 100..107
    outtextxy(10, 10, "keep");
    setfillstyle(kEmptyFill, 0);
    bar(320, 120, 310, 105); // corners given in any order; overlaps the text's last row
    for (int y = 105; y <= 120; ++y)
        for (int x = 310; x <= 320; ++x) ASSERT_FALSE(surface().pixel(x, y)) << x << "," << y;
    EXPECT_TRUE(surface().pixel(309, 105));
    EXPECT_TRUE(surface().pixel(321, 120));
    EXPECT_TRUE(surface().pixel(310, 121));
    ASSERT_EQ(surface().texts().size(), 1u);
    EXPECT_EQ(surface().texts()[0].text, "keep");
}

// A bar forgets a text only where it covers the text's lit rows: a line of capitals keeps its
// record when the line under it starts on its dark eighth row, a text with descenders does not.
TEST_F(GraphicsTest, ABarOnTheDarkRowUnderCapitalsKeepsTheirText) {
    outtextxy(100, 100, "AB 12");
    outtextxy(300, 100, "gy");
    setfillstyle(kEmptyFill, 0);
    bar(0, 107, 639, 114);
    ASSERT_EQ(surface().texts().size(), 1u);
    EXPECT_EQ(surface().texts()[0].text, "AB 12");
    bar(0, 106, 639, 106);
    EXPECT_TRUE(surface().texts().empty());
}

TEST_F(GraphicsTest, TextIsMeasuredDrawnInsideItsBoxAndRecorded) {
    EXPECT_EQ(textwidth("JEX LOGIC"), 72);
    EXPECT_EQ(textheight("x"), 8);
    outtextxy(211, 5, "Hi 7");
    for (int y = 0; y < Surface::kHeight; ++y)
        for (int x = 0; x < Surface::kWidth; ++x)
            if (surface().pixel(x, y)) {
                ASSERT_TRUE(x >= 211 && x < 243 && y >= 5 && y < 13) << x << "," << y;
            }
    EXPECT_GT(lit_count(), 20);
    ASSERT_EQ(surface().texts().size(), 1u);
    EXPECT_EQ(surface().texts()[0].x, 211);
    EXPECT_EQ(surface().texts()[0].y, 5);
    EXPECT_EQ(surface().texts()[0].text, "Hi 7");
    cleardevice();
    EXPECT_TRUE(surface().texts().empty());
    EXPECT_EQ(lit_count(), 0);
}

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
    for (int a = 0x21; a <= 0x7E; ++a) {
        const Glyph& ga = glyph(static_cast<char>(a));
        EXPECT_NE(ga, Glyph{}) << static_cast<char>(a);
        for (int b = a + 1; b <= 0x7E; ++b) EXPECT_NE(ga, glyph(static_cast<char>(b))) << char(a) << char(b);
    }
    EXPECT_EQ(glyph(' '), Glyph{});
}

// The W key's picture: a surface full of lines fits the buffer the view keeps, one byte less is refused.
TEST_F(GraphicsTest, SurfacePngFitsItsCapacityAndNothingSmallerThanItself) {
    for (int y = 0; y < Surface::kHeight; y += 3) line(0, y, Surface::kWidth - 1, Surface::kHeight - 1 - y);
    static std::array<std::uint8_t, kSurfacePngCapacity> out{};
    const std::size_t size = surface_as_png(out.data(), out.size());
    ASSERT_GT(size, 0u);
    EXPECT_EQ(surface_as_png(out.data(), size), size);
    EXPECT_EQ(surface_as_png(out.data(), size - 1), 0u);
}

} // namespace
} // namespace jex::graphics

namespace jex::graphics {
namespace {

// A row's span and a glyph's row of eight change the same pixels as setting or flipping them
// one by one would: inside one byte, across bytes, at the surface's edges and past them.
TEST(Surface, SpansAndRowsOfEightChangeWhatPixelByPixelWould) {
    auto noisy = [] {
        Surface s;
        for (int y = 0; y < Surface::kHeight; ++y)
            for (int x = 0; x < Surface::kWidth; ++x) s.set_pixel(x, y, (x * 7 + y * 13) % 3 == 0);
        return s;
    };
    const struct {
        int x0, x1;
    } spans[] = {{3, 5}, {0, 7}, {6, 9}, {8, 15}, {5, 620}, {-20, 3}, {630, 700}, {-5, 700}, {10, 9}};
    const Surface::Paint paints[] = {Surface::Paint::light, Surface::Paint::dark, Surface::Paint::flip};
    for (const auto& span : spans) {
        for (Surface::Paint op : paints) {
            Surface fast = noisy(), slow = noisy();
            fast.paint_span(100, span.x0, span.x1, op);
            for (int x = span.x0; x <= span.x1; ++x) {
                if (op == Surface::Paint::flip) slow.xor_pixel(x, 100);
                else slow.set_pixel(x, 100, op == Surface::Paint::light);
            }
            ASSERT_EQ(fast.bits(), slow.bits()) << span.x0 << ".." << span.x1 << " op " << static_cast<int>(op);
        }
    }
    for (int x : {-9, -3, 0, 5, 8, 631, 632, 635, 639, 640}) {
        Surface fast = noisy(), slow = noisy();
        fast.light_byte(x, 7, 0xA5);
        for (int i = 0; i < 8; ++i)
            if ((0xA5 >> (7 - i)) & 1) slow.set_pixel(x + i, 7, true);
        ASSERT_EQ(fast.bits(), slow.bits()) << x;
    }
}

} // namespace
} // namespace jex::graphics
