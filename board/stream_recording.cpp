#include "board/stream_recording.h"

#include <algorithm>
#include <cstring>

namespace jex {
namespace {

constexpr std::uint64_t kAddressMask = kCaptureSamples - 1;

// Stores a run of samples at the count; of a run longer than the memory only the last
// kCaptureSamples words can survive, so only those are written.
void store(StreamRecording& r, const std::uint16_t* words, std::size_t n) {
    const std::size_t kept = std::min<std::size_t>(n, kCaptureSamples);
    std::uint64_t address = (r.count + (n - kept)) & kAddressMask;
    const std::uint16_t* from = words + (n - kept);
    std::size_t left = kept;
    while (left > 0) {
        const std::size_t piece = std::min<std::size_t>(left, kCaptureSamples - address);
        std::memcpy(&r.memory[address], from, piece * sizeof *from);
        from += piece;
        left -= piece;
        address = (address + piece) & kAddressMask;
    }
    r.count += n;
}

bool matches(const StreamRecording& r, std::uint16_t word) {
    return ((static_cast<std::uint8_t>(word) ^ r.pattern) & ~r.mask & 0xFF) == 0;
}

// Looks at the samples from the front for the one that fires the trigger: its position, or n.
std::size_t find_trigger(StreamRecording& r, const std::uint16_t* words, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const bool match = matches(r, words[i]);
        if (match && (!r.two_clocks || r.last_matched)) return i;
        r.last_matched = match;
    }
    return n;
}

} // namespace

void clear_recording(StreamRecording& recording) {
    recording = StreamRecording{};
    recording.stopped = true;
}

void arm_recording(StreamRecording& recording, const ArmRequest& request) {
    recording.count = 0;
    recording.pattern = static_cast<std::uint8_t>(request.pattern);
    recording.mask = static_cast<std::uint8_t>(request.mask);
    recording.two_clocks = request.trigger_clocks == 2;
    recording.last_matched = false;
    recording.triggered = false;
    recording.stopped = false;
    recording.after_trigger = 0;
}

std::size_t record_samples(StreamRecording& r, const std::uint16_t* words, std::size_t n) {
    if (r.stopped) return 0;
    std::size_t taken = 0;
    if (!r.triggered) {
        // Warm-up: stored, not looked at.
        if (r.count < kWarmupSamples) {
            taken = std::min<std::size_t>(n, kWarmupSamples - r.count);
            store(r, words, taken);
        }
        const std::size_t at = taken + find_trigger(r, words + taken, n - taken);
        if (at == n) {
            store(r, words + taken, n - taken);
            return n;
        }
        store(r, words + taken, at + 1 - taken);
        taken = at + 1;
        r.triggered = true;
        r.after_trigger = kSamplesAfterTrigger;
    }
    const std::size_t after = std::min<std::size_t>(n - taken, r.after_trigger);
    store(r, words + taken, after);
    r.after_trigger -= static_cast<std::uint32_t>(after);
    if (r.after_trigger == 0) r.stopped = true;
    return taken + after;
}

SourcePhase recording_phase(const StreamRecording& r) {
    if (r.triggered && r.stopped) return SourcePhase::done;
    return r.triggered ? SourcePhase::triggered : SourcePhase::waiting;
}

void read_back_recording(const StreamRecording& r, Capture& capture) {
    // As the board's status word has it: the address the next sample would go to, and
    // whether the count has run past the end of the memory.
    const auto final_address = static_cast<int>(r.count & kAddressMask);
    const bool wrapped = r.count >= kCaptureSamples;
    const int rotation = kCaptureSamples - 1 - final_address;
    for (int m = 0; m < kCaptureSamples; ++m)
        capture.samples[static_cast<std::size_t>((m + rotation) & kAddressMask)] = r.memory[static_cast<std::size_t>(m)];
    capture.first_valid = static_cast<std::int16_t>(wrapped ? 1 : rotation);
    capture.last_valid = kCaptureSamples - 2;
}

} // namespace jex
