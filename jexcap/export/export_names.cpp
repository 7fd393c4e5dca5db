/*
 * Holds the one table of channel names that the writers share. load_export_names fills it and
 * signal_name reads it, so loading comes first; before that every channel is called by its number.
 */
#include "jexcap/export/export_names.h"

#include <cstdint>

#include "analyzer/capture/safe_file.h"
#include "analyzer/views/channel_names.h"
#include "jexcap/channel_names_option.h"

namespace jexcap {
namespace {

jex::analyzer::ChannelNames names{};

} // namespace

bool load_export_names(std::string& error) {
    // Cleared first, so that a missing default file gives plain numbers even after an earlier
    // load.
    names = {};
    const std::string& given = names_file();
    const std::string path = given.empty() ? jex::analyzer::kChannelNamesFile : given;
    static std::uint8_t text[16 * 1024];
    std::size_t size = 0;
    if (jex::capture::read_file_prefix(path.c_str(), text, sizeof text, size) != jex::capture::FileResult::ok) {
        if (given.empty()) return true; // no names file: the channels keep their numbers
        error = given + ": cannot read the channel names";
        return false;
    }
    jex::analyzer::parse_channel_names({reinterpret_cast<const char*>(text), size}, names);
    return true;
}

// An unnamed channel, or one outside 0..15, gets D and its number: 3 gives "D3".
std::string signal_name(int channel) {
    if (channel >= 0 && channel < 16 && names.name[static_cast<std::size_t>(channel)][0] != '\0')
        return names.name[static_cast<std::size_t>(channel)].data();
    return "D" + std::to_string(channel);
}

} // namespace jexcap
