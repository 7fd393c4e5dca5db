#pragma once
// Where captures come from. A source is armed with the trigger and the clock, polled until it
// is done (or cancelled), and then hands over the 8192 samples in time order with the valid
// range; the triggering sample is at index 4094 (clock 0). The board, simulated or real, is one
// source (driven through the register primitives); a device of the outside device library is
// another. A source never talks to the user: it answers with phases and one-line reasons, and
// the program that drives it (the analyzer's acquisition screen, a command-line capture) says
// what it means.
#include <array>
#include <cstdint>
#include <string>

namespace jex {

constexpr int kCaptureSamples = 8192;

struct ArmRequest {
    std::uint16_t pattern;       // bits 7..0: the levels D0-D7 must show
    std::uint16_t mask;          // bits 7..0: 1 = don't care
    std::int16_t trigger_clocks; // 2: the condition must hold on two consecutive clocks
    std::int16_t clock_code;     // a ClockCode: 7..3 internal, 1 external
};

enum class SourcePhase : std::uint8_t {
    waiting,   // recording, the trigger has not come yet
    triggered, // the trigger came; recording the samples after it
    done,      // recording ended by itself: take() the capture
    failed,    // the source gave up (failure() says why); there is no capture
};

struct Capture {
    std::array<std::uint16_t, kCaptureSamples> samples; // time order, bit n = channel n
    std::int16_t first_valid;                           // the indices that hold recorded data
    std::int16_t last_valid;
};

class SampleSource {
public:
    virtual ~SampleSource() = default;

    // Gets the source ready to arm (a device is found and opened). The board always is.
    virtual bool connect(std::string& reason) {
        (void)reason;
        return true;
    }
    // Starts recording with the request's trigger and clock; false with a one-line reason
    // when it cannot (nothing is recording then).
    virtual bool arm(const ArmRequest& request, std::string& reason) = 0;
    // One look at the recording. Never blocks for long: a source that streams waits a few
    // milliseconds for news, so that a loop of polls neither spins nor delays a key.
    virtual SourcePhase poll() = 0;
    // Ends the recording early (the user gave up): take() then gives what was recorded.
    virtual void cancel() = 0;
    // After done or cancel: the capture, in time order. Leaves the source idle.
    virtual void take(Capture& capture) = 0;
    // Why the source failed, one line.
    virtual std::string failure() const { return {}; }

    // The rate an internal clock code gives, in Hz; 0 when it is the oscillator of the
    // configuration divided (the board), so callers keep the board's own arithmetic.
    virtual double internal_clock_hz(std::int16_t code) const {
        (void)code;
        return 0.0;
    }
    // Whether clock code 1 (the external clock input) exists on this source.
    virtual bool has_external_clock() const { return true; }
    // The channels the source records, at most the configured count; 0: as configured.
    virtual int channel_count() const { return 0; }
    // The device's short name for the screens ("demo", "fx2lafw"); empty for the board.
    virtual std::string name() const { return {}; }
};

// The source acquisitions use instead of the board (not owned); nullptr: the board.
void install_sample_source(SampleSource* source);
SampleSource* installed_sample_source();

} // namespace jex
