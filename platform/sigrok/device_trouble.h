#pragma once
// What the device library's messages say about a device it could not find or open, and the
// line the user reads for it.
#include <string>

namespace jex::sigrok {

enum class DeviceTrouble { none, permission, busy };

// From the library's recent log lines (libusb's error names, the drivers' own words).
DeviceTrouble trouble_in(const std::string& messages);

// The one line for a scan of `driver` that found nothing, and for a device that did not open.
std::string nothing_found_line(const std::string& driver, DeviceTrouble trouble);
std::string open_failed_line(const std::string& driver, DeviceTrouble trouble);

} // namespace jex::sigrok
