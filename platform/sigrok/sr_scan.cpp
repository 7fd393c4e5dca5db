// The scan behind "analyzer --scan": every logic analyzer the library's drivers find.
#include "platform/sigrok/sr_discovery.h"
#include "platform/sigrok/sr_library.h"
#include "platform/sigrok/sr_options.h"
#include "platform/sigrok/sr_scan.h"

namespace jex::sigrok {
namespace {

// Appends to lines without clearing them, so the results of several drivers add up in one list.
void list_found(sr_dev_driver* driver, GSList* scan_options, std::vector<std::string>& lines) {
    for (sr_dev_inst* device : find_logic_analyzers(driver, scan_options)) {
        std::string line = driver_argument_of(driver, device) + " - " + describe_device(device) + ", " +
                           std::to_string(logic_channel_count(device)) + " logic channels, " +
                           describe_rates(sample_rates(driver, device));
        if (can_set(device, SR_CONF_EXTERNAL_CLOCK)) line += ", external clock";
        lines.push_back(line);
    }
    // Frees the driver's device instances, so it must come after the last use of the device
    // pointers; the lines keep only text.
    sr_dev_clear(driver);
}

} // namespace

bool scan_logic_analyzers(const std::string& text, std::vector<std::string>& lines, std::string& reason) {
    lines.clear();
    if (!text.empty()) {
        // Owns the GSList handed to list_found below, so it has to outlive that call.
        DriverOptions options;
        sr_dev_driver* driver = driver_with_options(text, options, reason);
        if (!driver) return false;
        forget_messages();
        list_found(driver, options.scan_options(), lines);
        if (lines.empty()) reason = nothing_found_reason(driver->name);
        // An empty result still counts as a scan that ran; false is kept for a driver or context
        // that could not be had.
        return true;
    }
    sr_context* context = library_context(reason);
    if (!context) return false;
    for (sr_dev_driver** driver = sr_driver_list(context); driver && *driver; ++driver) {
        if (!is_logic_analyzer_driver(*driver)) continue;
        std::string ignored;
        // A driver that find_driver rejects is skipped and its reason dropped, so the remaining
        // drivers still get scanned.
        if (find_driver((*driver)->name, ignored)) list_found(*driver, nullptr, lines);
    }
    if (lines.empty()) reason = "NO LOGIC ANALYZER FOUND";
    return true;
}

} // namespace jex::sigrok
