/*
 * Splits a driver text at its colons into a driver name and key=value options, stopping with a
 * reason at the first malformed part.
 */
#include "platform/sigrok/driver_argument.h"

namespace jex::sigrok {

bool parse_driver_argument(std::string_view text, DriverArgument& argument, std::string& reason) {
    // Cleared before anything is read, so `text` must not view strings held by `argument`.
    argument = {};
    std::size_t colon = text.find(':');
    argument.driver = std::string(text.substr(0, colon));
    if (argument.driver.empty()) {
        reason = "NO DRIVER NAMED";
        return false;
    }
    while (colon != std::string_view::npos) {
        text.remove_prefix(colon + 1);
        colon = text.find(':');
        const std::string_view item = text.substr(0, colon);
        const std::size_t equals = item.find('=');
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". "a=" passes with an
        // empty value, while "demo:" fails on its empty item.
        if (equals == std::string_view::npos || equals == 0) {
            reason = "OPTION " + std::string(item) + " IS NOT KEY=VALUE";
            return false;
        }
        argument.options.push_back({std::string(item.substr(0, equals)), std::string(item.substr(equals + 1))});
    }
    return true;
}

} // namespace jex::sigrok
