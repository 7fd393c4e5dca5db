#pragma once
// The rows of the timing view from y 42 down, 10 pixels each: the channels fitted in order and,
// once something is decoded, the rows of decoder boxes, each under the highest channel its
// stack names. Sixteen rows fit: a decoder row takes the place of the last channel that no
// stack names. Labels are the channels' names or numbers and the decoders' names; the traces
// start right of the widest label.
#include <array>

namespace jex::analyzer {

constexpr int kMaxRows = 16;
constexpr int kMaxLabelChars = 8; // longer names are cut in the view

struct TimingRow {
    int channel;     // >= 0: this channel's trace
    int decoded_row; // >= 0: this decoder row (channel is -1)
};

struct TimingRows {
    int count;
    std::array<TimingRow, kMaxRows> rows;
    int label_chars; // of the widest label, at least 2
};

extern TimingRows timing_rows;

// Lays the rows out for the channel count, the names and the decode in force, and moves the
// traces' left edge to suit the labels.
void lay_out_rows();

int row_of_channel(int channel); // -1 when the channel has no row
constexpr int row_top(int row) { return 10 * row + 42; } // of the label; the levels at +1 and +5
// The row's label, cut to kMaxLabelChars; buffer of at least 16.
const char* row_label(int row, char* buffer);

} // namespace jex::analyzer
