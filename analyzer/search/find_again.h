#pragma once
// Find again in the views: the pattern of the last search, found again one sample further on,
// where it begins (N, B) or at every sample it matches (F, R).
#include <cstdint>

#include "analyzer/search/search_scan.h"

namespace jex::analyzer {

struct SearchMemory {
    bool known; // false until the first search has been typed in
    std::uint16_t pattern;
    std::uint16_t mask;
};

extern SearchMemory last_search;

void remember_search(std::uint16_t pattern, std::uint16_t mask);

// The first match of the last pattern from start in the direction (start included); -1 when
// nothing matches or no search was typed in yet. Reads only indices inside the buffer.
int find_again(int start, SearchDirection direction);
// The same for the places where the last pattern becomes true: a matching sample whose sample
// before it, inside the valid range, does not match. Forward runs to the end of the buffer.
int find_event(int start, SearchDirection direction);

} // namespace jex::analyzer
