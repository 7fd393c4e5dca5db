#pragma once
// The analyzer's side of a source put in the board's place (a device): connecting it, saying
// what went wrong, and keeping the clock settings in step with the rates the device sets.
// With the board none of these change anything.
#include <cstdint>
#include <string>

#include "board/sample_source.h"

namespace jex::analyzer {

// Connects the source (a device is found and opened); on success the channel count and the
// clock follow the device, else the reason is shown with a key to go on. True when ready.
bool connect_source(SampleSource& source);
// At start-up, before the first menu: an installed source is connected now, so that the menu
// shows its clock and channels.
void prepare_source();
// One line and a key to go on: "<REASON> - PRESS ANY KEY".
void report_source_failure(const std::string& reason);

// The frequency, in MHz, an internal clock code gives on the installed source; 0 on the board
// (the oscillator of the configuration divided).
double source_clock_mhz(std::int16_t code);
// The oscillator, in MHz, that stands for the rate the source sets for an internal clock code
// (divisor x rate); 0 for the board (its oscillator is the configuration's) and for the
// external clock.
float oscillator_for_rate(const SampleSource& source, std::int16_t code);
// On a device the oscillator stands for the rate the device sets for the current clock code
// (divisor x rate), so that every rule deriving a rate from the oscillator and the code (the
// sample period, the views, decoding, capture files) gets the device's. Updates the sample
// period. Nothing happens on the board or for the external clock.
void follow_source_clock();

} // namespace jex::analyzer
