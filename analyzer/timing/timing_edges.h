#pragma once
// The edge keys of the timing view: level changes of one channel inside the valid range, and
// the highlighted label of the chosen channel.

namespace jex::analyzer {

// The nearest sample after (or before) from where the channel's level differs from the sample
// before it; -1 when there is none in the valid range (brought inside the buffer).
int next_change(int from, int channel);
int previous_change(int from, int channel);

// Inverts the box around the channel's label; a second call restores it.
void toggle_label_highlight(int channel);

} // namespace jex::analyzer
