#pragma once
// The decoder rows of the timing view: each annotation a box from its first sample to its last,
// its text inside as far as whole characters fit.

namespace jex::analyzer {

// The boxes of every decoder row that reach into the window at start (samples start .. end - 1),
// cut where the window's last sample ends.
void draw_decoded_rows(int level, int start, int end);

} // namespace jex::analyzer
