#pragma once
// timing/: the timing diagram (F6): its rows of channels and decoder boxes, traces at every
// zoom, the cursor, marker and channel readouts with the pulse measurements, the keys that
// move it and the picture saved by W.
#include <cstdint>

namespace jex::analyzer {

void show_timing();
void draw_timing_window(std::int16_t window_start);
void draw_timing_cursor(std::int16_t window_start, std::int16_t cursor_index, int readout);

} // namespace jex::analyzer
