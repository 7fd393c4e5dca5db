#pragma once
// The timing view's state while it is open, and the moves its key handlers share.
#include <cstdint>

namespace jex::analyzer {

struct TimingView {
    std::int16_t window_start;
    std::int16_t cursor_index;
    int scale;     // a level of timing_scale.h
    int channel;   // chosen for the edge keys and the channel line; -1 until one is
    bool counting; // the channel line counts edges from the marker instead of measuring a pulse
};

extern TimingView timing;

// The chosen channel's line, between the readout (y 20) and the traces (y 40 on).
constexpr int kChannelLineY = 30;

int cursor_first();                    // the first cursor position of the window: no sample before first_valid
int cursor_limit();                    // the last cursor position of the window
std::int16_t bounded_start(int start); // a window start whose whole cursor range is in the buffer
void place_cursor();                   // a cursor outside the window's range goes to its middle
void show_window();                    // the whole frame: waveforms, highlight, marker, cursor
void draw_window();                    // the same, drawn now even while keys are typed ahead
void step_cursor_to(int index);        // a cursor move inside the window
void centre_on(int index);             // the window around index (as after a search), the cursor on it
void go_to(int index);                 // the cursor to index: inside the window it only moves
void go_to_trigger();                  // as the keypad's centre: the window back around clock 0
// Before the view leaves the picture for a text screen or a key wait of its own: the work it
// does between keys (the repeat) puts down what it had going.
void hold_timing_work();
// The line F1 adds for the keys of that work; nullptr without one.
const char* timing_work_help();
// Leaves graphics for a text-screen step that yields the index to go to, comes back centred on
// it. False when graphics cannot be entered again (the user has been told).
bool through_text_screen(std::int16_t (*step)(std::int16_t from), int from);
// The same for a step that yields nothing; the window is laid out again and keeps its start.
bool through_text_screen(void (*step)());
void draw_channel_line(); // the chosen channel's pulse or edge count; nothing while none is chosen

// The view's added keys (zoom, marker, edges, find again, decoding, help). 0: not one of them;
// 1: done; -1: graphics were lost and the view must end.
int act_on_added_key(std::uint16_t code);

} // namespace jex::analyzer
