/*
 * Keeps the last search's pattern and mask and repeats the search from a given index: find_again
 * stops at any matching sample, find_event only where a run of matches begins.
 */
#include "analyzer/search/find_again.h"

#include <algorithm>

#include "analyzer/analyzer_state.h"
#include "analyzer/views/sample_bounds.h"

namespace jex::analyzer {

SearchMemory last_search{false, 0xFFFF, 0xFFFF};

void remember_search(std::uint16_t pattern, std::uint16_t mask) { last_search = {true, pattern, mask}; }

int find_again(int start, SearchDirection direction) {
    if (!last_search.known) return -1;
    return find_sample(start, direction, last_search.pattern, last_search.mask);
}

namespace {

bool matches_at(int i) {
    return sample_matches(state.samples[static_cast<std::size_t>(i)], last_search.pattern, last_search.mask);
}
// Reads the sample before i, so i must be at least 1. With matches at 10, 11 and 12 only 10 is a
// beginning.
bool begins_at(int i) { return matches_at(i) && !matches_at(i - 1); }

} // namespace

int find_event(int start, SearchDirection direction) {
    if (!last_search.known) return -1;
    const int lowest = bounded_first_valid() + 1; // the sample before must be a valid one
    if (direction == SearchDirection::forward) {
        for (int i = std::max(start, lowest); i <= kLastIndex; ++i)
            if (begins_at(i)) return i;
        return -1;
    }
    // A start below lowest skips the loop and gives -1.
    for (int i = std::min(start, kLastIndex); i >= lowest; --i)
        if (begins_at(i)) return i;
    return -1;
}

} // namespace jex::analyzer
