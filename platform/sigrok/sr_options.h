#pragma once
// The key=value options of a driver argument as the device library takes them: each key is one of
// the library's configuration keys, its value converted to that key's type. Options the
// driver's scan knows (conn, serialcomm, logic_channels, ...) go to the scan; the others are set
// on the device once it is open (pattern, voltage_threshold, limit_samples for a device that
// records into a buffer of its own, ...). The analyzer sets the sample rate, the external clock
// and continuous recording itself, and never uses the device's trigger.
#include <cstdint>
#include <string>
#include <vector>

#include <libsigrok/libsigrok.h>

#include "platform/sigrok/driver_argument.h"

namespace jex::sigrok {

struct DeviceOption {
    std::uint32_t key;
    std::string name;
    std::string text; // as written
    GVariant* value;  // owned
};

class DriverOptions {
public:
    DriverOptions() = default;
    ~DriverOptions();
    DriverOptions(const DriverOptions&) = delete;
    DriverOptions& operator=(const DriverOptions&) = delete;

    // False with a one-line reason for a key the library does not know, one the analyzer sets
    // itself, or a value that does not convert.
    bool read(sr_dev_driver* driver, const DriverArgument& argument, std::string& reason);
    GSList* scan_options() const { return scan_; } // of struct sr_config, owned
    // Sets the device options on an open device (on the device, else on the first channel
    // group that takes it). False with a reason for an option the device does not take.
    bool apply(sr_dev_inst* device, std::string& reason) const;

private:
    GSList* scan_ = nullptr;
    std::vector<DeviceOption> device_;
};

// The driver a --driver value names, initialised, with its options read into `options`;
// nullptr with a one-line reason.
sr_dev_driver* driver_with_options(const std::string& text, DriverOptions& options, std::string& reason);

} // namespace jex::sigrok
