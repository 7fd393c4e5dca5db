#include "analyzer/timing/timing_marker.h"

#include <cstdio>

#include "analyzer/analyzer_state.h"
#include "analyzer/timing/interval_text.h"
#include "analyzer/timing/timing_scale.h"
#include "analyzer/views/sample_marker.h"
#include "analyzer/views/sample_time.h"
#include "board/registers.h"
#include "platform/graphics/graphics.h"

namespace jex::analyzer {
namespace gfx = jex::graphics;
namespace {

constexpr int kLineTop = 40, kLineBottom = 199;
constexpr int kDash = 2; // pixels on, then as many off
constexpr int kCentreX = 319;

} // namespace

void toggle_marker_line(int level, int start) {
    if (!sample_marker.set) return;
    const int m = sample_marker.index;
    if (m < start || m > start + scale_span(level)) return;
    const int x = scale_x(level, m, start);
    gfx::setwritemode(gfx::kXorMode);
    for (int y = kLineTop; y <= kLineBottom; y += 2 * kDash) gfx::line(x, y, x, y + kDash - 1);
}

void format_marker_readout(int cursor, char* text, std::size_t size) {
    const int clocks = cursor - sample_marker.index;
    if (!views_show_times()) { // the external clock, or a code the clock menu does not offer
        std::snprintf(text, size, "cursor - marker  %+d clocks", clocks);
        return;
    }
    const double time = clocks_to_microseconds(clocks);
    char interval[24], frequency[24];
    std::snprintf(text, size, "cursor - marker  %+d clocks  %s  %s", clocks,
                  format_interval(time, interval, sizeof interval),
                  format_inverse_frequency(time, frequency, sizeof frequency));
}

void erase_marker_readout() {
    gfx::setwritemode(gfx::kCopyMode);
    gfx::setfillstyle(gfx::kEmptyFill, 0);
    gfx::bar(0, kMarkerReadoutY, gfx::Surface::kWidth - 1, kMarkerReadoutY + gfx::textheight("M") - 2);
}

void draw_marker_readout(int cursor) {
    erase_marker_readout();
    char text[96];
    format_marker_readout(cursor, text, sizeof text);
    gfx::outtextxy(kCentreX - gfx::textwidth(text) / 2, kMarkerReadoutY, text);
}

} // namespace jex::analyzer
