/*
 * Linear scans over the sample buffer that return the first masked match or -1. Each direction
 * clamps the start itself, so callers may pass an index just outside the buffer.
 */
#include "analyzer/search/search_scan.h"

#include <algorithm>

#include "analyzer/analyzer_state.h"
#include "analyzer/views/sample_bounds.h"

namespace jex::analyzer {
namespace {

// Forward ignores last_valid on purpose: the tail of the buffer is searchable.
int find_forward(int start, std::uint16_t pattern, std::uint16_t mask) {
    for (int i = std::max(start, 0); i <= kLastIndex; ++i) {
        // The test ORs mask into the sample, so a pattern with 0 in a masked bit can't match.
        if (sample_matches(state.samples[static_cast<std::size_t>(i)], pattern, mask)) return i;
    }
    return -1;
}

int find_reverse(int start, std::uint16_t pattern, std::uint16_t mask) {
    const int lowest = bounded_first_valid();
    // A start below lowest, such as -1 from stepping back at sample 0, runs no pass.
    for (int i = std::min(start, kLastIndex); i >= lowest; --i) {
        if (sample_matches(state.samples[static_cast<std::size_t>(i)], pattern, mask)) return i;
    }
    return -1;
}

} // namespace

int find_sample(int start, SearchDirection direction, std::uint16_t pattern, std::uint16_t mask) {
    return direction == SearchDirection::forward ? find_forward(start, pattern, mask)
                                                 : find_reverse(start, pattern, mask);
}

} // namespace jex::analyzer
