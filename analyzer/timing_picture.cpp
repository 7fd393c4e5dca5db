#include "analyzer/timing_picture.h"

#include <cstdint>

#include "analyzer/capture_file.h"
#include "console/console.h"
#include "platform/graphics/graphics.h"
#include "platform/plot/surface_png.h"

namespace jex::analyzer {
namespace {

namespace gfx = jex::graphics;

// A 640x400 one-bit PNG holds at most the raw 32 KB and a little framing.
std::uint8_t png[48 * 1024];

} // namespace

void save_timing_picture() {
    // Encoded before graphics is left, so the file holds exactly what was on the screen.
    const auto& bits = gfx::surface().bits();
    const std::size_t size =
        plot::surface_png(bits.data(), gfx::Surface::kWidth, gfx::Surface::kHeight, png, sizeof png);
    gfx::closegraph();
    clear_screen();
    print_formatted("\n\t\t\tJEX LOGIC ANALYZER - SAVE PICTURE\n\n");
    print_formatted("\t\t\tenter file name : ");
    char name[128];
    if (!read_input_word_or_escape(name, sizeof name)) return;
    if (size == 0 || !save_file_bytes(name, png, size)) {
        print_formatted("CAN NOT WRITE FILE - PRESS ANY KEY");
        read_char();
    }
}

} // namespace jex::analyzer
