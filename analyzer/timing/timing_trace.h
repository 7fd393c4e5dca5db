#pragma once
// The waveforms of the timing view at any scale.

namespace jex::analyzer {

// Samples first .. end - 1 of the window that begins at start, each channel on its row.
// With a sample a pixel wide or more, each run of equal levels is one line; below that each
// pixel column shows every level that occurs in it, so a one-sample pulse never disappears.
void draw_traces(int level, int start, int first, int end);

} // namespace jex::analyzer
