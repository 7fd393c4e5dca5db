// Any channel names file: parsing must not crash or overrun; every name it keeps is one word of
// printable ASCII within the length limit, and writing the names and reading them back gives
// the same names.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "analyzer/views/channel_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace jex::analyzer;
    ChannelNames names;
    const int named = parse_channel_names({reinterpret_cast<const char*>(data), size}, names);
    if (named < 0) std::abort();
    for (const auto& name : names.name) {
        const std::string_view n = name.data();
        if (n.size() > static_cast<std::size_t>(kChannelNameChars)) std::abort();
        for (char c : n)
            if (c <= 0x20 || c >= 0x7F) std::abort();
    }
    ChannelNames again;
    parse_channel_names(format_channel_names(names), again);
    for (int i = 0; i < 16; ++i)
        if (std::string_view(names.name[static_cast<std::size_t>(i)].data()) != again.name[static_cast<std::size_t>(i)].data())
            std::abort();
    return 0;
}
