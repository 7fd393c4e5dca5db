#pragma once
// What the device module (libjexlogic_sigrok.so, the adapter to the device library) hands the
// program that opens it: a way to open a device named as on the command line, and a scan; both
// behind a version the two sides were built with. An open device records with the board's rule
// (board/stream_recording.h) applied to the stream it sends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/sample_source.h"
#include "platform/sigrok/clock_map.h"
#include "platform/sigrok/sigrok.h"

namespace jex::sigrok {

constexpr int kDeviceModuleVersion = 1;

struct DeviceInfo {
    std::string driver;      // "demo"
    std::string description; // "Demo device", vendor and model as the library names them
    int logic_channels = 0;
    RateList rates;
    bool external_clock = false;
};

struct StartRequest {
    ArmRequest trigger;
    std::uint64_t rate_hz = 0; // the sample rate to set; ignored with the external clock
    bool external_clock = false;
    int channels = 16;         // D0 .. D(channels - 1) are recorded; the other bits read 0
};

class Device {
public:
    virtual ~Device() = default;
    virtual const DeviceInfo& info() const = 0;
    // Sets the clock and channels and starts the stream; false with a one-line reason.
    virtual bool start(const StartRequest& request, std::string& reason) = 0;
    // Processes what the device sent for at most timeout_ms, and returns the phase.
    virtual SourcePhase wait(int timeout_ms) = 0;
    // Ends a recording early; what was recorded stays for read_back.
    virtual void stop() = 0;
    // Leaves the device idle and gives the capture.
    virtual void read_back(Capture& capture) = 0;
    virtual std::string failure() const = 0;
    // False once the device failed (gone, stuck): it has to be looked for again.
    virtual bool usable() const = 0;
    virtual RecordingTimes times() const = 0;
    // For tests: the library's session ends under a running recording, as when the device is
    // unplugged.
    virtual void end_session() = 0;
};

using OpenFunction = std::unique_ptr<Device> (*)(const std::string& argument, std::string& reason);
// One line per logic analyzer found: "DRIVER[:conn=...] - description". `argument` empty: every driver.
using ScanFunction = bool (*)(const std::string& argument, std::vector<std::string>& lines, std::string& reason);

struct DeviceModule {
    int version;
    OpenFunction open;
    ScanFunction scan;
};

} // namespace jex::sigrok

#define JEXLOGIC_MODULE_EXPORT __attribute__((visibility("default")))
// The module's one exported symbol.
extern "C" JEXLOGIC_MODULE_EXPORT const jex::sigrok::DeviceModule* jexlogic_sigrok_module();
