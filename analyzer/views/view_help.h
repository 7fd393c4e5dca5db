#pragma once
// F1 in the two views: the view's keys on one screen, until any key.

namespace jex::analyzer {

void show_listing_help(); // on the text screen; the caller redraws its page
// On the graphics surface, with a line for the keys of the work the view does (or none); the
// caller redraws its window.
void show_timing_help(const char* work_line = nullptr);

} // namespace jex::analyzer
