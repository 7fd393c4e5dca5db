#pragma once
// The sample the user marked in the timing view (M), which the state listing marks as well.
// It belongs to the capture it was set on: a new acquisition or a loaded file clears it.
#include <cstdint>

namespace jex::analyzer {

struct SampleMarker {
    bool set;
    std::int16_t index; // a buffer index, 0 .. 8191
};

extern SampleMarker sample_marker;

void set_marker(int index); // brought inside the buffer
void clear_marker();

} // namespace jex::analyzer
