#pragma once
// The device behind the console operations: a keyboard, the text screen model it shows, and
// (for the timing view) a graphics mode that shows a 640x200 surface instead of the text.
#include <cstdint>

#include "console/text_screen.h"

namespace jex::graphics {
class Surface;
}

namespace jex::screen {

class ConsoleBackend {
public:
    virtual ~ConsoleBackend() = default;

    // The model that console output goes into; the backend shows it.
    virtual TextScreen& screen() = 0;

    // Blocks until a keystroke and removes it: the 16-bit BIOS word, scan code high, character
    // low. Everything written so far (text, or the graphics frame) reaches the device before it
    // waits; while keys are typed ahead it may leave the device as it is.
    virtual std::uint16_t read_key() = 0;
    // Nonzero when a keystroke waits; never blocks, removes nothing.
    virtual bool key_waiting() = 0;
    // True when keys typed ahead (a paste, a held key) are already waiting to be read: drawing
    // that the next key replaces can be left out. A backend whose keys are not typed says false.
    virtual bool typeahead() { return false; }
    // Pushes pending output to the device now (used while a loop polls without reading keys).
    virtual void flush() {}

    // Graphics mode. enter_graphics returns 0, or a negative error code when the device cannot
    // show the surface (graphics_error_text gives its message). While graphics is on, the
    // surface (not the text screen) is what read_key presents before it blocks.
    virtual int enter_graphics(const graphics::Surface& surface) = 0;
    virtual void leave_graphics() = 0;
    virtual const char* graphics_error_text(int code) const;
};

// Installs the backend the console operations reach (not owned).
void install_console(ConsoleBackend* backend);
ConsoleBackend& console_backend();

} // namespace jex::screen
