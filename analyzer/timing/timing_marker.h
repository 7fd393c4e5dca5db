#pragma once
// How the timing view shows the sample marker: a dashed XOR line, so it stays apart from the
// solid cursor, and a second readout line with the distance from the marker to the cursor.
#include <cstddef>

namespace jex::analyzer {

// Between the title (y 5) and the readout (y 20): its texts have no descenders, so its eight
// rows end clear of the readout's first.
constexpr int kMarkerReadoutY = 13;

// Draws or removes the dashed line when the marker lies in the window at start.
void toggle_marker_line(int level, int start);
// "cursor - marker  +155 clocks  +7.750 us  129.0 kHz"; the external clock gives clocks only.
void format_marker_readout(int cursor, char* text, std::size_t size);
void draw_marker_readout(int cursor); // clears the line first: the texts differ in width
void erase_marker_readout();

} // namespace jex::analyzer
