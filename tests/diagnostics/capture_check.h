#pragma once
// Whether a fault shows in the captures a user takes: the analyzer's own acquisition (F4) on a
// fresh board with the fault, beside the same on a healthy board, at the fastest clock, at the
// slowest with a pattern trigger and at the external clock. Only the channels fitted count,
// and only the samples the capture marks valid. Free of the test framework.
#include "platform/screen/script_backend.h"
#include "platform/simboard/simboard.h"

namespace jex::testing {

// Uses the installed configuration (ports, channel count). A fault the board refuses shows
// nothing.
bool capture_shows(const simboard::Fault& fault, screen::ScriptBackend& console);

} // namespace jex::testing
