#pragma once
// acquire/: the repeat (F8): acquisitions one after the other, each shown at once in the timing
// view with the window, zoom, cursor and marker the user has, until Esc; the view's keys work
// meanwhile. Space holds it and goes on again; it holds by itself when a capture differs from
// the one before on the channels the user watches.
#include <cstdint>

#include "analyzer/timing/timing_view.h"

namespace jex::analyzer {

// F8: the prompt for the watched channels, then the repeat with the trigger and clock of the
// state. The last whole capture is the state's when it ends; one Esc cut short is dropped.
void repeat_acquisitions();

// The parts of it, for benchmarks and tests that drive the view themselves:
// connects the source and gets the repeat ready (false: the user has been told why);
bool start_repeat(std::uint16_t watched);
// what the view runs between keys while repeating;
const TimingWork& repeat_work();
// the captures shown so far;
int repeat_runs();
// puts down the recording in progress and tells a failure of the source, if there was one.
void finish_repeat();

} // namespace jex::analyzer
