#pragma once
// Protocol decoding for both views: the D prompt for a decoder stack and what the decode gave,
// absent until the user asks for it. The state listing shows, per buffer index, the annotation
// that starts there; the timing view shows rows of labelled boxes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jex::analyzer {

// Asks for a decoder stack on the bottom line of the text screen (prefilled with the last one)
// and decodes the buffer with it. An empty line removes the decode; an error leaves it as it was.
void prompt_decode();
// What Enter at the prompt runs: a stack (with " -A " and a filter after it), or an empty line.
// Errors go to the bottom line of the text screen as at the prompt.
void decode_line(std::string_view line);
// A new capture is in the buffer: the decode shown runs again on it, without a word (one that
// fails on it is removed). Nothing while none is shown.
void decode_again();

// The listing's column: the annotation starting at the buffer index, or null.
bool decode_column_shown();
const char* decode_column_text(int index);
// The nearest index after (forward) or before from with an annotation in the column; -1: none.
int next_column_annotation(int from, bool forward);

// The timing view's rows: without -A the row the listing's column shows, with -A each row of
// annotations it picks (at most kMaxDecodedRows), in the order they first appear.
constexpr int kMaxDecodedRows = 4;
constexpr std::size_t kDecodedTextSize = 48;
constexpr int kDecodedLabelChars = 8;

struct DecodedRow {
    char label[kDecodedLabelChars + 1]; // the decoder ("uart"), or its row where it has several
    int below_channel;                  // the highest channel the stack names; -1: none
};
struct DecodedBox {
    std::int16_t first; // buffer indices, inclusive, inside the buffer
    std::int16_t last;
    std::int8_t row;
    char text[kDecodedTextSize];
};

int decoded_row_count(); // 0 while nothing is decoded
const DecodedRow& decoded_row(int row);
int decoded_box_count();
const DecodedBox& decoded_box(int index); // ordered by first sample
// The first sample of the nearest box starting after (forward) or before from; -1: none.
int next_box_start(int from, bool forward);

} // namespace jex::analyzer
