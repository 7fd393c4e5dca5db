#pragma once
// Where the state listing's page stands: its rules for the top row, shared by its keys.
#include <algorithm>

#include "analyzer/analyzer_state.h"
#include "analyzer/views/sample_bounds.h"

namespace jex::analyzer {

constexpr int kPageRows = 24;
constexpr int kPageStep = 20;
constexpr int kMiddleRow = 12; // the 13th row: clock 0 on the start page, the search's start
constexpr int kStartTop = kTriggerIndex - kMiddleRow;

// The view's rules work on the valid range brought inside the buffer, so a range from a capture
// file can neither send the page far outside the buffer nor overflow a 16-bit top.
inline int listing_first() { return bounded_first_valid(); }
inline int listing_last() { return bounded_last_valid(); }

inline int start_top() { return std::max(kStartTop, listing_first()); }
inline int raise_to_first(int top) { return std::max(top, listing_first()); }
inline int lower_to_end(int top) { return std::min(top, listing_last() - kPageRows); }
// The upper clamp is applied last, so it wins when the two conflict.
inline int top_for_found(int found) { return lower_to_end(raise_to_first(found - kMiddleRow)); }

// Where the finding keys go on from: the row the last find put on the page (marked when it
// matched), or the 13th row, where a search starts, before any find and after a page key.
struct ListingFind {
    int row; // -1: no find in this visit yet
    bool marked;
};

inline int find_origin(int top, const ListingFind& find) { return find.row >= 0 ? find.row : top + kMiddleRow; }

} // namespace jex::analyzer
