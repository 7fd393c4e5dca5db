/*
 * Turns a typed channel list into a 16-bit mask and finds where two captures disagree under such a
 * mask. The parser moves one position through the text, shared with read_channel, and hands the
 * mask over only after the whole text is accepted. The comparison covers just the samples valid in
 * both captures.
 */
#include "analyzer/acquire/repeat_condition.h"

#include <algorithm>

#include "analyzer/analyzer_state.h"

namespace jex::analyzer {
namespace {

bool is_separator(char c) { return c == ',' || c == ' '; }

// A channel number at text[at], with an optional D; advances at past it.
bool read_channel(std::string_view text, std::size_t& at, int& channel) {
    if (at < text.size() && (text[at] == 'D' || text[at] == 'd')) ++at;
    const std::size_t first = at;
    // Two digits at most: "123" reads as 12, and the 3 left over then fails the caller's separator
    // check.
    channel = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 2) channel = channel * 10 + (text[at++] - '0');
    return at > first && channel <= 15;
}

} // namespace

bool parse_channel_mask(std::string_view text, std::uint16_t& mask) {
    std::uint16_t bits = 0;
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && is_separator(text[at])) ++at;
        if (at == text.size()) break;
        int low = 0, high = 0;
        if (!read_channel(text, at, low)) return false;
        high = low;
        if (at < text.size() && text[at] == '-' && (!read_channel(text, ++at, high) || high < low)) return false;
        if (at < text.size() && !is_separator(text[at])) return false;
        // "2-4" sets bits 2, 3 and 4, mask 0x001C; a single channel has high equal to low.
        for (int c = low; c <= high; ++c) bits = static_cast<std::uint16_t>(bits | 1u << c);
    }
    mask = bits;
    return true;
}

int first_difference(const Capture& before, const Capture& after, std::uint16_t mask) {
    // Clamped to the buffer; when the valid ranges don't overlap the loop is skipped and the
    // result is -1.
    const int first = std::max({static_cast<int>(before.first_valid), static_cast<int>(after.first_valid), 0});
    const int last = std::min({static_cast<int>(before.last_valid), static_cast<int>(after.last_valid), kSampleCount - 1});
    for (int i = first; i <= last; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (((before.samples[at] ^ after.samples[at]) & mask) != 0) return i;
    }
    return -1;
}

} // namespace jex::analyzer
