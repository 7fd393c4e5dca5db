#pragma once
// The board's recording, applied to a stream of samples from a source that never stops sending
// (a device of the outside device library). The rule is the board's own, so that a capture from
// a stream reads exactly like one from the board:
//  - every sample is stored in an 8192-word memory at the count, which then advances;
//  - the first 5 samples after arming are warm-up: the trigger does not look at them;
//  - from the 6th on, a sample matches when D0-D7 equal the pattern where the mask has 0 bits;
//    with two trigger clocks it must match on two consecutive samples looked at;
//  - the sample that fires the trigger is followed by 4096 more, then recording stops;
//  - the read-back rotates the memory by the count, so the triggering sample lands at index
//    4094 and the newest at 8190; the valid range is 1..8190 once the memory has been filled,
//    else it starts at the first sample recorded.
// The memory persists from one recording to the next, as the board's RAM does: the indices
// outside the valid range hold what earlier recordings left there.
#include <cstddef>
#include <cstdint>

#include "board/sample_source.h"

namespace jex {

struct StreamRecording {
    std::array<std::uint16_t, kCaptureSamples> memory;
    std::uint64_t count;     // samples stored since arming
    std::uint8_t pattern;    // D0-D7 levels
    std::uint8_t mask;       // 1 = don't care
    bool two_clocks;
    bool last_matched;       // the previous sample looked at matched (two clocks)
    bool triggered;
    bool stopped;
    std::uint32_t after_trigger; // samples still to store after the triggering one
};

constexpr int kWarmupSamples = 5;
constexpr std::uint32_t kSamplesAfterTrigger = 4096;

// A recording at rest: memory zero (a board just powered up), nothing armed.
void clear_recording(StreamRecording& recording);
// Starts a new recording; the memory keeps its words.
void arm_recording(StreamRecording& recording, const ArmRequest& request);
// Takes samples from the front of `words` until recording stops; returns how many it took
// (all of them while it has not stopped).
std::size_t record_samples(StreamRecording& recording, const std::uint16_t* words, std::size_t n);
SourcePhase recording_phase(const StreamRecording& recording);
// The capture as the board's read-back gives it; also after a recording ended early.
void read_back_recording(const StreamRecording& recording, Capture& capture);

} // namespace jex
