#pragma once
// The graphics library's own settings, shared by its files.
#include "platform/graphics/graphics.h"

namespace jex::graphics {

struct GraphicsState {
    const DriverImage* driver = nullptr;
    bool active = false;
    int result = kGraphicsOk;
    int write_mode = kCopyMode;
    int fill_pattern = kSolidFill;
    int fill_color = 1;
};

extern GraphicsState graphics_state;

} // namespace jex::graphics
