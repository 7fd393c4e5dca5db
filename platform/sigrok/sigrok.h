#pragma once
// Logic analyzers of sigrok's device library (fx2lafw, SUMP/OLS, DSLogic, ... and its demo
// driver) as a sample source in the board's place. The library lives in a module of its own
// (libjexlogic_sigrok.so), opened on first use; without it every device answers that device
// support is not built in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/sample_source.h"

namespace jex::sigrok {

// The device named by `argument` (DRIVER[:key=value...]) as a source. Nothing is opened yet: the
// source looks for the device on connect() and again after it failed. The clock menu's internal
// codes take the device's rates nearest at or below oscillator_mhz / 2 .. / 32; at most
// `channel_count` channels are recorded.
std::unique_ptr<SampleSource> device_source(const std::string& argument, float oscillator_mhz, int channel_count);

// The logic analyzers found, one line each ("DRIVER[:conn=...] - description"); `argument` names one driver
// (with options) or, empty, asks every driver. False with a reason when nothing could be asked.
bool scan_devices(const std::string& argument, std::vector<std::string>& lines, std::string& reason);

// False when the device module is not there (not built, not installed, refused).
bool device_support_built_in();

// Monotonic times (CLOCK_MONOTONIC, ns) of a device source's last recording, for measurements;
// all 0 for another source.
struct RecordingTimes {
    std::uint64_t armed = 0;      // the recording was asked for
    std::uint64_t started = 0;    // the library had the device running
    std::uint64_t first_data = 0; // the first samples came in
    std::uint64_t complete = 0;   // the samples that ended the recording came in
};
RecordingTimes last_recording_times(SampleSource& source);

// For tests: the device library ends the source's running recording underneath it, as it does
// when the device is unplugged. Nothing happens to a source that is not recording.
void end_session_underneath(SampleSource& source);

} // namespace jex::sigrok
