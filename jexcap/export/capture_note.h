#pragma once
// What our exports carry of a capture beyond the samples other tools show: the settings, where
// the exported samples lie in the buffer, and the words they leave out (the samples outside the
// exported range, and the high bytes of an 8-channel export). It is written as words of text
// in a place other tools pass over (a VCD $comment, a session metadata key, CSV comment lines),
// so that import puts the very same capture back together:
//
//   jexlogic-capture oscillator=42200000 clock=5 pattern=00a5 mask=000f clocks=2
//   jexlogic-capture valid=4090..4098 body=4090+9 channels=16 rest=0:ffff*4090 ...
//
// oscillator is the bit pattern of the 32-bit float, so every value comes back exactly; rest
// and high give the words (4 hex digits) or high bytes (2) from a buffer index on, "*N" N times.
#include <string>
#include <string_view>
#include <vector>

#include "jexcap/capture_input.h"

namespace jexcap {

inline constexpr std::string_view kNoteTag = "jexlogic-capture";

// The note of a capture whose samples body (not empty) of channels (8 or 16) an export holds:
// lines of words, each starting with kNoteTag and at most about 100 characters long.
std::vector<std::string> note_lines(const CaptureImage& image, SampleRange body, int channels);

// A note read back. The image holds the settings, the words outside the body and, for an
// 8-channel body, the high bytes within it; the body's own samples come from the file.
struct CaptureNote {
    CaptureImage image{};
    SampleRange body{0, -1};
    int channels = 0;
};

class NoteReader {
public:
    // The words of one note line after its tag; false with a message when one is malformed.
    bool add(std::string_view words, std::string& error);
    bool seen() const { return seen_; }
    // False when a setting is missing.
    bool finish(CaptureNote& note, std::string& error) const;

private:
    bool word(std::string_view key, std::string_view value, std::string& error);
    bool runs(std::string_view value, bool high, std::string& error);

    CaptureNote note_{};
    unsigned found_ = 0; // one bit a required key
    bool seen_ = false;
};

// The capture put together: the note's image with the body's samples from the file (low bytes
// only for an 8-channel body). file_range is what the file's samples covered; false when that
// is not the note's body, as when the samples were edited without the note.
bool assemble(const CaptureNote& note, const CaptureImage& from_file, SampleRange file_range, CaptureImage& image,
              std::string& error);

} // namespace jexcap
