#include "analyzer/listing/listing_marks.h"

#include "analyzer/views/sample_bounds.h"
#include "analyzer/views/sample_marker.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

constexpr int kPageRows = 24;
constexpr int kFirstRowLine = 2; // under the header

void mark_row(int top, int index, char mark) {
    if (index < top || index >= top + kPageRows || index < 0 || index > kLastIndex) return;
    move_cursor(1, kFirstRowLine + index - top);
    put_char(mark);
}

} // namespace

void mark_listing_rows(int top, int found) {
    if (sample_marker.set) mark_row(top, sample_marker.index, 'M');
    // Written after M, so it replaces it on a shared row.
    if (found >= 0) mark_row(top, found, '>');
}

} // namespace jex::analyzer
