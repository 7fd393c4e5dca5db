/*
 * Holds one marker, replaced whole by each set or clear.
 */
#include "analyzer/views/sample_marker.h"

#include "analyzer/views/sample_bounds.h"

namespace jex::analyzer {

SampleMarker sample_marker{false, 0};

// Clamping first keeps the narrowing lossless: 9000 becomes 8191.
void set_marker(int index) { sample_marker = {true, static_cast<std::int16_t>(clamp_index(index))}; }

void clear_marker() { sample_marker = {false, 0}; }

} // namespace jex::analyzer
