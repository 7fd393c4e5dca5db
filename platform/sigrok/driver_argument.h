#pragma once
// The device a user names on the command line, written as sigrok-cli writes it:
// DRIVER[:key=value...], e.g. "fx2lafw", "fx2lafw:conn=1.5", "demo:logic_channels=16:pattern=incremental".
#include <string>
#include <string_view>
#include <vector>

namespace jex::sigrok {

struct DriverOption {
    std::string key;
    std::string value;
};

struct DriverArgument {
    std::string driver;
    std::vector<DriverOption> options; // in the order written
};

// False with a one-line reason when the driver name is empty or an option is not key=value.
bool parse_driver_argument(std::string_view text, DriverArgument& argument, std::string& reason);

} // namespace jex::sigrok
