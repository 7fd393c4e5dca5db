/*
 * Keeps one process-wide table of channel names, empty until an import fills it, and turns it into
 * a names file on request.
 */
#include "jexcap/import/import_names.h"

#include "analyzer/views/channel_names.h"
#include "jexcap/channel_names_option.h"
#include "jexcap/output_file.h"

namespace jexcap {

std::array<std::string, 16>& imported_names() {
    static std::array<std::string, 16> names;
    return names;
}

bool write_imported_names(std::string& error) {
    if (names_file().empty()) return true;
    jex::analyzer::ChannelNames names{};
    for (int n = 0; n < 16; ++n) {
        const std::string& name = imported_names()[static_cast<std::size_t>(n)];
        // "D4" on channel 4 is dropped, but on channel 5 it is kept, as it differs from "D5".
        if (name.empty() || name == "D" + std::to_string(n)) continue;
        jex::analyzer::set_channel_name(names, n, name);
    }
    return write_output(names_file(), jex::analyzer::format_channel_names(names), error);
}

} // namespace jexcap
