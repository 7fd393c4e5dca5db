/*
 * Sorts the device library's log text into a trouble by searching for known phrases, then words
 * that trouble as the single line shown for an empty scan or a failed open.
 */
#include "platform/sigrok/device_trouble.h"

#include <initializer_list>

namespace jex::sigrok {
namespace {

bool mentions(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (text.find(word) != std::string::npos) return true;
    return false;
}

std::string permission_line(const std::string& driver) {
    return "NO PERMISSION FOR THE DEVICE OF " + driver + " - SEE README: PERMISSIONS";
}

} // namespace

// Matching is case-sensitive and on substrings. Permission is tested before busy, so a log with
// both "Access denied" and "Resource busy" gives permission.
DeviceTrouble trouble_in(const std::string& messages) {
    if (mentions(messages, {"LIBUSB_ERROR_ACCESS", "Access denied", "Permission denied", "insufficient permissions"}))
        return DeviceTrouble::permission;
    if (mentions(messages, {"LIBUSB_ERROR_BUSY", "Resource busy", "already claimed"})) return DeviceTrouble::busy;
    return DeviceTrouble::none;
}

std::string nothing_found_line(const std::string& driver, DeviceTrouble trouble) {
    if (trouble == DeviceTrouble::permission) return permission_line(driver);
    if (trouble == DeviceTrouble::busy) return "THE DEVICE OF " + driver + " IS BUSY: ANOTHER PROGRAM HAS IT OPEN";
    return "NO DEVICE FOUND FOR DRIVER " + driver;
}

// Only `none` needs words of its own here, because a device was found and "no device found" would
// mislead.
std::string open_failed_line(const std::string& driver, DeviceTrouble trouble) {
    if (trouble == DeviceTrouble::none) return "CAN NOT OPEN THE DEVICE OF " + driver;
    return nothing_found_line(driver, trouble);
}

} // namespace jex::sigrok
