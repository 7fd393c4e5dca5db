/*
 * Draws lines, bars and text into the one shared surface, using the write mode and fill settings
 * held in graphics_state. Bars and horizontal lines go a row at a time through span; other lines
 * are walked pixel by pixel. A text is kept twice, as pixels and as a record in texts(), so code
 * that erases pixels has to look after the records too, as bar does by dropping those it overlaps.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/font8x8.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/graphics_state.h"

namespace jex::graphics {
namespace {

using PixelOp = void (*)(Surface&, int, int);

void put_pixel(Surface& s, int x, int y) { s.set_pixel(x, y, true); }
void flip_pixel(Surface& s, int x, int y) { s.xor_pixel(x, y); }

// Bresenham over the whole segment, each pixel visited once (XOR depends on that).
void plot_line(Surface& s, int x1, int y1, int x2, int y2, PixelOp op) {
    // dx is never negative and dy never positive, so one err serves all directions. From (0,0) to
    // (4,2) err starts at 2 and the walk visits (0,0), (1,1), (2,1), (3,2) and (4,2).
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        op(s, x1, y1);
        if (x1 == x2 && y1 == y2) return;
        // Taken once before both tests, because the first branch changes err.
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

// A segment wholly off the surface on one side draws nothing, however long it is.
bool off_surface(int x1, int y1, int x2, int y2) {
    return std::max(x1, x2) < 0 || std::min(x1, x2) >= Surface::kWidth || std::max(y1, y2) < 0 ||
           std::min(y1, y2) >= Surface::kHeight;
}

bool overlaps(const Surface::Text& t, int left, int top, int right, int bottom) {
    // The edges are inclusive: three characters at x 10 reach to pixel 33.
    int t_right = t.x + kGlyphSize * static_cast<int>(t.text.size()) - 1;
    int t_bottom = t.y + kGlyphSize - 1;
    return t.x <= right && t_right >= left && t.y <= bottom && t_bottom >= top;
}

void draw_glyph(Surface& s, int x, int y, const Glyph& g) {
    for (int row = 0; row < kGlyphSize; ++row) s.light_eight(x, y + row, g[static_cast<std::size_t>(row)]);
}

} // namespace

void setwritemode(int mode) {
    if (mode == kCopyMode || mode == kXorMode) graphics_state.write_mode = mode;
}

void cleardevice() { surface().clear(); }

void setfillstyle(int pattern, int color) {
    graphics_state.fill_pattern = pattern;
    graphics_state.fill_color = color;
}

void bar(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Surface& s = surface();
    bool on = graphics_state.fill_pattern != kEmptyFill && graphics_state.fill_color != 0;
    int x0 = std::max(left, 0), x1 = std::min(right, Surface::kWidth - 1);
    int y0 = std::max(top, 0), y1 = std::min(bottom, Surface::kHeight - 1);
    for (int y = y0; y <= y1; ++y) s.span(y, x0, x1, on ? Surface::SpanOp::set : Surface::SpanOp::clear);
    auto& texts = s.texts();
    // The unclipped corners are used, so texts beyond the surface's edge can go too, and one
    // shared pixel drops the whole record.
    std::erase_if(texts, [&](const Surface::Text& t) { return overlaps(t, left, top, right, bottom); });
    s.touch();
}

void line(int x1, int y1, int x2, int y2) {
    // For a horizontal line this also guarantees that y1 is a row of the surface before span gets
    // it.
    if (off_surface(x1, y1, x2, y2)) return;
    const bool flip = graphics_state.write_mode == kXorMode;
    // A level of a trace: the same pixels as the walk below, a byte at a time.
    if (y1 == y2) return surface().span(y1, std::min(x1, x2), std::max(x1, x2), flip ? Surface::SpanOp::flip : Surface::SpanOp::set);
    plot_line(surface(), x1, y1, x2, y2, flip ? flip_pixel : put_pixel);
}

int textwidth(const char* text) { return kGlyphSize * static_cast<int>(std::strlen(text)); }
int textheight(const char*) { return kGlyphSize; }

void outtextxy(int x, int y, const char* text) {
    Surface& s = surface();
    int cx = x;
    for (const char* p = text; *p; ++p, cx += kGlyphSize) draw_glyph(s, cx, y, glyph(*p));
    s.texts().push_back({x, y, text});
    s.touch();
}

} // namespace jex::graphics
