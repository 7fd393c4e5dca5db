#pragma once
// Marks in column 1 of the state listing's page: '>' on the row the last find (S, N, B) put on
// the screen, 'M' on the timing view's marker. The rows themselves are drawn as always.

namespace jex::analyzer {

// found: the find's row, or -1 for none; the find's mark wins where both fall on one row.
void mark_listing_rows(int top, int found);

} // namespace jex::analyzer
