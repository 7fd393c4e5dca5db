#pragma once
// Measurements of one channel as a bench instrument makes them: the pulse under the cursor and
// the cycle it belongs to, and the edges and pulses between two samples, always between the
// channel's own edges inside the valid range (a change at i compares i with i - 1).

namespace jex::analyzer {

// The cycle of the pulse under the cursor: the high pulse the cursor is in (or the one before
// the low pulse it is in) from rise to fall, and the low pulse after it up to the next rise.
// An edge that does not lie in the valid range is -1.
struct PulseCycle {
    bool inside;   // the cursor lies in the valid range; nothing else holds otherwise
    bool high;     // the channel's level at the cursor
    bool any_edge; // the channel changes somewhere in the valid range
    int rise;      // first sample of the high pulse
    int fall;      // first sample of the low pulse after it
    int next_rise; // first sample after that low pulse
};
PulseCycle measure_cycle(int cursor, int channel);

// Between samples a and b (either order, inside the valid range): the channel's edges, and the
// high and low pulses that begin and end there.
struct EdgeCount {
    int edges;
    int high_pulses;
    int low_pulses;
};
EdgeCount count_edges(int a, int b, int channel);

// The texts of the timing view's channel line, starting with the channel's name or "D4":
// "D4  high 8.680 us  low 17.36 us  period 26.04 us  38.40 kHz  duty 33.3 %" (clocks where the
// views show no time), "---" for what a missing edge leaves unknown and then which edge it is.
void format_cycle(const PulseCycle& cycle, int channel, char* text, int size);
void format_count(int channel, char* text, int size); // marker to cursor, or that there is no marker

} // namespace jex::analyzer
