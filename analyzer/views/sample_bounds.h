#pragma once
// views/: what the state listing and the timing view share: index bounds, the time of a sample,
// the marker, the F1 key help, the channel names and the decode with its prompt.
//
// Every index a view or the search reads goes through these, so a valid range from a capture
// file (or an acquisition that stopped at once) can never lead outside the sample buffer.
#include <algorithm>
#include <cstdint>

#include "analyzer/analyzer_state.h"

namespace jex::analyzer {

constexpr int kLastIndex = kSampleCount - 1;

constexpr int clamp_index(int index) { return std::clamp(index, 0, kLastIndex); }

// first_valid and last_valid brought inside the buffer (they may still be empty: first > last).
inline int bounded_first_valid() { return clamp_index(state.first_valid); }
inline int bounded_last_valid() { return clamp_index(state.last_valid); }

} // namespace jex::analyzer
