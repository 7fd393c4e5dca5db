/*
 * The drawing calls do nothing, and format_binary16 yields an empty string.
 */
#include "analyzer/state_listing.h"

namespace jex::analyzer {
void show_state_listing() {}
void draw_state_page(std::int16_t) {}
char* format_binary16(std::uint16_t, char* buffer) {
    buffer[0] = '\0';
    return buffer;
}
} // namespace jex::analyzer
