/*
 * Fills a DriverSpec from driver text by the same steps that parse_driver_argument uses for a
 * DriverArgument.
 */
#include "platform/sigrok/driver_spec.h"

namespace jex::sigrok {

bool parse_driver_spec(std::string_view text, DriverSpec& spec, std::string& reason) {
    spec = {};
    std::size_t colon = text.find(':');
    spec.driver = std::string(text.substr(0, colon));
    if (spec.driver.empty()) {
        reason = "NO DRIVER NAMED";
        return false;
    }
    // For "fx2lafw:conn=1.5" the colon is at 7, so eight characters go and "conn=1.5" remains. No
    // further colon is found, which makes this item the last.
    while (colon != std::string_view::npos) {
        text.remove_prefix(colon + 1);
        colon = text.find(':');
        const std::string_view item = text.substr(0, colon);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            reason = "OPTION " + std::string(item) + " IS NOT KEY=VALUE";
            return false;
        }
        spec.options.push_back({std::string(item.substr(0, equals)), std::string(item.substr(equals + 1))});
    }
    return true;
}

} // namespace jex::sigrok
