/*
 * Measures pulses on one channel from the sample buffer and words the results for display.
 * measure_cycle finds the edges around the cursor and format_cycle turns them into lengths,
 * frequency and duty, while format_count words what count_edges finds between marker and cursor.
 * Lengths stay in samples until they are printed, and -1 stands for an unknown edge or length
 * throughout.
 */
#include "analyzer/timing/pulse_measure.h"

#include <algorithm>
#include <cstdio>

#include "analyzer/analyzer_state.h"
#include "analyzer/timing/interval_text.h"
#include "analyzer/timing/timing_edges.h"
#include "analyzer/timing/timing_view_state.h"
#include "analyzer/views/channel_names.h"
#include "analyzer/views/sample_bounds.h"
#include "analyzer/views/sample_marker.h"
#include "analyzer/views/sample_time.h"

namespace jex::analyzer {
namespace {

// The index is not checked here; callers bring it into the valid range first.
bool level_at(int index, int channel) { return (state.samples[static_cast<std::size_t>(index)] >> channel) & 1u; }

// "D4" for an unnamed channel, its name otherwise.
void channel_title(int channel, char* text, int size) {
    if (channel_named(channel)) {
        char name[kChannelNameChars + 1];
        std::snprintf(text, static_cast<std::size_t>(size), "%s", channel_label(channel, name));
    } else {
        std::snprintf(text, static_cast<std::size_t>(size), "D%d", channel);
    }
}

// A length in samples as a time, or in clocks where the views show no time; "---" unknown.
void format_length(int samples, char* text, std::size_t size) {
    if (samples < 0) {
        std::snprintf(text, size, "---");
    } else if (!views_show_times()) {
        std::snprintf(text, size, "%d clocks", samples);
    } else {
        format_duration(clocks_to_microseconds(samples), text, size);
    }
}

// A missing edge at either end makes the length -1, which format_length prints as "---".
int length(int from, int to) { return from >= 0 && to >= 0 ? to - from : -1; }

} // namespace

PulseCycle measure_cycle(int cursor, int channel) {
    PulseCycle c{false, false, false, -1, -1, -1};
    const int first = bounded_first_valid(), last = bounded_last_valid();
    // A channel outside 0 to 15 takes the same exit as a cursor outside the range, with the other
    // fields left at their defaults.
    if (cursor < first || cursor > last || channel < 0 || channel > 15) return c;
    c.inside = true;
    c.high = level_at(cursor, channel);
    // The first sample has no valid one before it, so searching after it covers every possible
    // edge.
    c.any_edge = next_change(first, channel) >= 0;
    // The level at the cursor began at its last change and ends at the next one.
    const int began = previous_change(cursor + 1, channel), ends = next_change(cursor, channel);
    // With a rise at 10, a fall at 20 and a rise at 40, cursors 15 and 25 both give 10, 20, 40.
    // Cursor 20 does too: the search back starts from cursor + 1, so an edge on the cursor itself
    // begins the pulse.
    if (c.high) {
        c.rise = began;
        c.fall = ends;
        c.next_rise = ends >= 0 ? next_change(ends, channel) : -1;
    } else {
        c.fall = began;
        c.rise = began >= 0 ? previous_change(began, channel) : -1;
        c.next_rise = ends;
    }
    return c;
}

EdgeCount count_edges(int a, int b, int channel) {
    EdgeCount count{0, 0, 0};
    // Sorting and clamping the ends accepts them in either order. A change that lands on from
    // itself is not counted, since its earlier sample lies outside the span.
    const int from = std::max(std::min(a, b), bounded_first_valid());
    const int to = std::min(std::max(a, b), bounded_last_valid());
    int previous_edge = 0; // 1 rising, -1 falling, 0 none yet
    for (int i = from + 1; i <= to; ++i) {
        if (level_at(i, channel) == level_at(i - 1, channel)) continue;
        const int edge = level_at(i, channel) ? 1 : -1;
        ++count.edges;
        // A pulse counts when both its edges lie in the span. Levels 0 1 1 0 1 hold three edges,
        // one high pulse (rise, then fall) and one low pulse (fall, then rise).
        if (previous_edge == 1 && edge == -1) ++count.high_pulses;
        if (previous_edge == -1 && edge == 1) ++count.low_pulses;
        previous_edge = edge;
    }
    return count;
}

namespace {

// A cycle with an edge somewhere: its lengths, or what a missing edge leaves unknown.
void format_lengths(const PulseCycle& c, const char* title, char* text, std::size_t size) {
    const int high = length(c.rise, c.fall), low = length(c.fall, c.next_rise), period = length(c.rise, c.next_rise);
    char high_text[24], low_text[24], period_text[24];
    format_length(high, high_text, sizeof high_text);
    format_length(low, low_text, sizeof low_text);
    format_length(period, period_text, sizeof period_text);
    // A known period implies a known fall between the two rises, so high is valid in the duty.
    // Edges 10, 20, 40 give high 10, low 20, period 30 and duty 33.3 %.
    if (period > 0) {
        char frequency[24] = "";
        if (views_show_times()) {
            // The two separating blanks belong to the frequency text, so nothing extra shows when
            // lengths are in clocks.
            frequency[0] = frequency[1] = ' ';
            format_inverse_frequency(clocks_to_microseconds(period), frequency + 2, sizeof frequency - 2);
        }
        std::snprintf(text, size, "%s  high %s  low %s  period %s%s  duty %.1f %%", title, high_text, low_text,
                      period_text, frequency, 100.0 * high / period);
        return;
    }
    // A missing fall lies after a cursor on a high level but before a cursor on a low one, hence
    // the test of c.high in both lines.
    const bool before = c.rise < 0 || (c.fall < 0 && !c.high);
    const bool after = c.next_rise < 0 || (c.fall < 0 && c.high);
    std::snprintf(text, size, "%s  high %s  low %s  period ---  duty ---  no edge %s", title, high_text, low_text,
                  before && after ? "before or after" : before ? "before" : "after");
}

} // namespace

void format_cycle(const PulseCycle& c, int channel, char* text, int size) {
    char title[kChannelNameChars + 1];
    channel_title(channel, title, sizeof title);
    const auto n = static_cast<std::size_t>(size);
    // This test comes first because any_edge and high are not filled in for a cursor outside the
    // range.
    if (!c.inside) std::snprintf(text, n, "%s  the cursor is outside the valid range", title);
    else if (!c.any_edge) std::snprintf(text, n, "%s  %s all through: no edge in the valid range", title, c.high ? "high" : "low");
    else format_lengths(c, title, text, n);
}

void format_count(int channel, char* text, int size) {
    char title[kChannelNameChars + 1];
    channel_title(channel, title, sizeof title);
    const auto n = static_cast<std::size_t>(size);
    // Without a marker its index has no meaning, so no count is tried.
    if (!sample_marker.set) {
        std::snprintf(text, n, "%s  edges: no marker (M sets it)", title);
        return;
    }
    const EdgeCount e = count_edges(sample_marker.index, timing.cursor_index, channel);
    // The last plural follows low_pulses, the number printed right before the word.
    std::snprintf(text, n, "%s  marker to cursor: %d edge%s, %d high and %d low pulse%s", title, e.edges,
                  e.edges == 1 ? "" : "s", e.high_pulses, e.low_pulses, e.low_pulses == 1 ? "" : "s");
}

} // namespace jex::analyzer
