#include "analyzer/views/channel_names.h"

#include <cstdio>
#include <cstring>

#include "analyzer/capture/safe_file.h"

namespace jex::analyzer {

ChannelNames channel_names{};

namespace {

constexpr std::size_t kMaxFile = 16 * 1024; // far more than sixteen names take

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view next_word(std::string_view& line) {
    std::size_t at = 0;
    while (at < line.size() && is_blank(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !is_blank(line[end])) ++end;
    const std::string_view word = line.substr(at, end - at);
    line.remove_prefix(end);
    return word;
}

// "4", "04", "D4" or "d4": 0..15; -1 for anything else.
int channel_number(std::string_view word) {
    if (!word.empty() && (word.front() == 'D' || word.front() == 'd')) word.remove_prefix(1);
    if (word.empty() || word.size() > 2) return -1;
    int n = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n <= 15 ? n : -1;
}

} // namespace

void set_channel_name(ChannelNames& names, int channel, std::string_view text) {
    if (channel < 0 || channel > 15) return;
    auto& name = names.name[static_cast<std::size_t>(channel)];
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size() && n < static_cast<std::size_t>(kChannelNameChars); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80 && c < 0xC0) continue; // the rest of a UTF-8 character already replaced
        name[n++] = c > 0x20 && c < 0x7F ? static_cast<char>(c) : '_';
    }
    name[n] = '\0';
}

int parse_channel_names(std::string_view text, ChannelNames& names) {
    names = ChannelNames{};
    int named = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string_view first = next_word(line);
        if (first.empty() || first.front() == '#') continue;
        const int channel = channel_number(first);
        const std::string_view name = next_word(line);
        if (channel < 0 || name.empty()) continue;
        set_channel_name(names, channel, name);
        ++named;
    }
    return named;
}

std::string format_channel_names(const ChannelNames& names) {
    std::string out = "# channel names: the channel (0-15) and its name, one word\n";
    for (int n = 0; n < 16; ++n) {
        const char* name = names.name[static_cast<std::size_t>(n)].data();
        if (name[0] == '\0') continue;
        out += std::to_string(n) + " " + name + "\n";
    }
    return out;
}

void read_channel_names() {
    channel_names = ChannelNames{};
    // Read like a capture: a pipe or a terminal of that name is never waited on.
    static std::uint8_t text[kMaxFile];
    std::size_t size = 0;
    if (capture::read_file_prefix(kChannelNamesFile, text, sizeof text, size) != capture::FileResult::ok) return;
    parse_channel_names({reinterpret_cast<const char*>(text), size}, channel_names);
}

bool channel_named(int channel) {
    return channel >= 0 && channel <= 15 && channel_names.name[static_cast<std::size_t>(channel)][0] != '\0';
}

const char* channel_label(int channel, char* buffer) {
    if (channel_named(channel)) {
        std::memcpy(buffer, channel_names.name[static_cast<std::size_t>(channel)].data(), kChannelNameChars + 1);
    } else {
        std::snprintf(buffer, kChannelNameChars + 1, "%d", channel);
    }
    return buffer;
}

} // namespace jex::analyzer
