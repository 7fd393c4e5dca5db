#pragma once
// listing/: the state listing (F5): its pages, its keys, the marks in column 1.
#include <cstdint>

namespace jex::analyzer {

void show_state_listing();
void draw_state_page(std::int16_t top);
// 19 characters and a terminator: four groups of four binary digits, bit 15 first.
char* format_binary16(std::uint16_t value, char* buffer);

} // namespace jex::analyzer
