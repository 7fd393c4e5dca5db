/*
 * Runs the graphics session: a driver is registered, initgraph checks the request against it and
 * enters graphics through the console backend, and closegraph leaves again. These calls share
 * graphics_state, and a registration has to succeed before initgraph can.
 */
#include "platform/graphics/graphics.h"
#include "platform/graphics/graphics_state.h"
#include "console/console_backend.h"

namespace jex::graphics {

DriverImage cga_driver_image = {kDriverSignature, kCgaDriver, kCgaHighMode};

GraphicsState graphics_state;

int registerbgidriver(const DriverImage* image) {
    if (!image || image->signature != kDriverSignature || image->driver != kCgaDriver) {
        graphics_state.result = kErrBadDriverImage;
        return kErrBadDriverImage;
    }
    // The pointer is kept, not a copy, so the image must outlive its use; a refused image leaves
    // the earlier one in place.
    graphics_state.driver = image;
    graphics_state.result = kGraphicsOk;
    return image->driver;
}

void initgraph(int* driver, int* mode, const char* /*path*/) {
    auto& g = graphics_state;
    if (!g.driver) g.result = kErrNoDriver;
    else if (!driver || *driver != g.driver->driver) g.result = kErrBadDriver;
    else if (!mode || *mode != g.driver->mode) g.result = kErrBadMode;
    else {
        g.write_mode = kCopyMode;
        g.fill_pattern = kSolidFill;
        g.fill_color = 1;
        // Cleared before the backend gets the surface, so that no old picture is handed over.
        surface().clear();
        g.result = screen::console_backend().enter_graphics(surface());
        g.active = g.result == kGraphicsOk;
    }
    // The code replaces the caller's driver number, for example with -101 when nothing is
    // registered, so the number must be set again before another try.
    if (g.result != kGraphicsOk && driver) *driver = g.result;
}

int graphresult() { return graphics_state.result; }

const char* grapherrormsg(int code) {
    switch (code) {
    case kGraphicsOk: return "no error";
    case kErrNoDriver: return "no graphics driver registered";
    case kErrBadDriverImage: return "not a valid graphics driver";
    case kErrBadDriver: return "graphics driver not linked";
    case kErrBadMode: return "graphics mode not supported by the driver";
    default: return screen::console_backend().graphics_error_text(code);
    }
}

void closegraph() {
    if (!graphics_state.active) return;
    graphics_state.active = false;
    screen::console_backend().leave_graphics();
}

bool graphics_active() { return graphics_state.active; }

} // namespace jex::graphics
