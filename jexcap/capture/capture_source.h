#pragma once
// Where "jexcap capture" takes its samples: the board of the build, or a device of sigrok's device
// library (--driver), connected, with the clock code and the oscillator its files carry.
#include <cstdint>
#include <memory>
#include <string>

#include "board/sample_source.h"
#include "jexcap/capture/capture_options.h"

namespace jexcap {

struct CaptureSource {
    jex::SampleSource* source = nullptr;        // the board's source or device
    std::unique_ptr<jex::SampleSource> device;  // owned, with --driver
    std::int16_t clock_code = 7;
    float oscillator_mhz = 0.0f;                // as capture files carry it: the rate x the divisor
    int channels = 16;                          // what an .sr, .vcd or .csv holds: 8 or 16
};

// Reads the configuration, attaches the board or connects the device, and maps the clock
// choice to a code. Returns -1 when ready, else the exit status after its message: 1 the board
// or the device cannot be reached, 2 a clock the source does not have.
int open_capture_source(const CaptureOptions& options, CaptureSource& source);

// The code whose rate on the board is the fastest at or below the choice's (a code is taken as
// it is). False with a message when even the slowest clock is faster.
bool board_clock_code(const ClockChoice& choice, float oscillator_mhz, std::int16_t& code, std::string& error);

} // namespace jexcap
