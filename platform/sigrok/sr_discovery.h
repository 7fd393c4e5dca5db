#pragma once
// Finding logic analyzers with a driver's scan, and what the library says about one.
#include <cstdint>
#include <string>
#include <vector>

#include <libsigrok/libsigrok.h>

#include "platform/sigrok/clock_map.h"

namespace jex::sigrok {

// The devices of the driver's scan that have logic channels, in the order found.
std::vector<sr_dev_inst*> find_logic_analyzers(sr_dev_driver* driver, GSList* scan_options);
// Why a scan found nothing: no device, or (from the library's messages) no permission, busy.
std::string nothing_found_reason(const std::string& driver);

// Whether the driver's scan takes the configuration key (conn, serialcomm, ...).
bool scan_takes(sr_dev_driver* driver, std::uint32_t key);
int logic_channel_count(const sr_dev_inst* device);
RateList sample_rates(sr_dev_driver* driver, const sr_dev_inst* device);
bool can_set(const sr_dev_inst* device, std::uint32_t key);
// "Saleae Logic", vendor, model and version as the library names them.
std::string describe_device(const sr_dev_inst* device);
// The --driver value that names this device again: "fx2lafw:conn=1.5", "demo".
std::string driver_argument_of(sr_dev_driver* driver, const sr_dev_inst* device);

} // namespace jex::sigrok
