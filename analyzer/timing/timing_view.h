#pragma once
// timing/: the timing diagram (F6): its rows of channels and decoder boxes, traces at every
// zoom, the cursor, marker and channel readouts with the pulse measurements, the keys that
// move it and the picture saved by W.
#include <cstdint>

#include "console/key_codes.h"

namespace jex::analyzer {

void show_timing();
void draw_timing_window(std::int16_t window_start);
void draw_timing_cursor(std::int16_t window_start, std::int16_t cursor_index, int readout);

// Work the view does while it is open, between keys: the repeat's acquisitions. The view looks
// for keys between its steps instead of waiting for one.
struct TimingWork {
    int (*step)();             // kWorkBusy, kWorkIdle (the view then waits for a key) or kWorkEnds
    bool (*key)(KeyCode code); // a key of the work's own, looked at first; true: taken
    void (*hold)();            // the view is about to leave the picture for a text screen or a key
                               // wait of its own (S, W, D, F1): what the work had going is put down
    const char* help;          // its keys, a line in F1's list
};
constexpr int kWorkIdle = 0, kWorkBusy = 1, kWorkEnds = -1;

// The view as F6 opens it, with work between keys; returns after Esc, after a graphics failure
// or when the work ends.
void show_timing_with(const TimingWork& work);
// A note after the title ("RUN 3  WAITING FOR TRIGGER"); empty for none. Drawn at once while
// the view is open.
void set_timing_note(const char* note);
// A new capture is in the state: the window, zoom, cursor and marker stay where they were (kept
// inside the buffer), and the whole frame is drawn again.
void show_new_capture();
// The cursor to index, the window moved only when it is not inside (as G or ] move it).
void move_timing_cursor(int index);

} // namespace jex::analyzer
