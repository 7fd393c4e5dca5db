#include "analyzer/timing_view.h"

namespace jex::analyzer {
void show_timing() {}
void draw_timing_window(std::int16_t) {}
void draw_timing_cursor(std::int16_t, std::int16_t, int) {}
} // namespace jex::analyzer
