#pragma once
// The timing view's frame at the trigger, 16 channels, as the view opens: graphics entered on
// the console backend installed beforehand.
#include <cstdint>

#include "analyzer/analyzer_state.h"
#include "analyzer/timing/timing_view.h"
#include "platform/graphics/graphics.h"
#include "tests/support/fixtures.h"

namespace jex::bench {

inline void open_timing_frame() {
    jex::testing::use_default_config();
    analyzer::set_start_values();
    analyzer::update_sample_period();
    graphics::registerbgidriver(&graphics::cga_driver_image);
    int driver = graphics::kCgaDriver, mode = graphics::kCgaHighMode;
    graphics::initgraph(&driver, &mode, "");
    graphics::settracelayout({16, 42, 10, 1, 5, 20, 2, 40}); // as the view states it
    analyzer::draw_timing_window(3939);
    analyzer::draw_timing_cursor(3939, 4094, 1);
}

// What Left or Right draws: the cursor erased, moved one sample (turning at the window's
// ends), drawn again with its readout.
struct CursorWalk {
    std::int16_t cursor = 4094;
    int step = 1;
    void next() {
        analyzer::draw_timing_cursor(3939, cursor, 0);
        if (cursor + step > 3939 + 309 || cursor + step < 3939) step = -step;
        cursor = static_cast<std::int16_t>(cursor + step);
        analyzer::draw_timing_cursor(3939, cursor, 1);
    }
};

} // namespace jex::bench
