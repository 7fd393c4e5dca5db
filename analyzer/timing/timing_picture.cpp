#include "analyzer/timing/timing_picture.h"

#include <cstdint>

#include "analyzer/capture/capture_file.h"
#include "console/console.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/surface_picture.h"

namespace jex::analyzer {
namespace {

namespace gfx = jex::graphics;

// Static like every record of the program: the encoded picture, kept until the next W.
std::uint8_t png[gfx::kSurfacePngCapacity];

} // namespace

void save_timing_picture() {
    // Encoded before graphics is left, so the file holds exactly what was on the screen.
    const std::size_t size = gfx::surface_as_png(png, sizeof png);
    gfx::closegraph();
    clear_screen();
    print_formatted("\n\t\t\tJEX LOGIC ANALYZER - SAVE PICTURE\n\n");
    char name[128];
    if (!ask_file_name(name)) return;
    if (size == 0 || !save_file_bytes(name, png, size)) {
        print_formatted("CAN NOT WRITE FILE - PRESS ANY KEY");
        wait_for_any_key();
    }
}

} // namespace jex::analyzer
