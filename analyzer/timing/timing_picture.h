#pragma once

namespace jex::analyzer {

// W in the timing view: the graphics surface as it is now goes to a PNG file (rows doubled, two
// colours) under a name asked for on the text screen. Leaves graphics mode; the view enters it
// again and redraws itself, whether a file was written or not.
void save_timing_picture();

} // namespace jex::analyzer
