#pragma once
// The state listing's protocol column: the D prompt for a decoder stack, and per buffer index
// the annotation that starts there. Absent until the user asks for it.
namespace jex::analyzer {

// Asks for a decoder stack on the bottom line (prefilled with the last one) and decodes the
// buffer with it. An empty line removes the column; an error leaves it as it was.
void prompt_decode();
bool decode_column_shown();
// The annotation starting at the buffer index, or null.
const char* decode_column_text(int index);

} // namespace jex::analyzer
