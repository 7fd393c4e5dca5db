#pragma once
// F1 in the two views: the view's keys on one screen, until any key.

namespace jex::analyzer {

void show_listing_help(); // on the text screen; the caller redraws its page
void show_timing_help();  // on the graphics surface; the caller redraws its window

} // namespace jex::analyzer
