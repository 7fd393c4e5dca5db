#pragma once
// When the repeat holds by itself: a capture that differs from the one before it on the
// channels the user watches.
#include <cstdint>
#include <string_view>

#include "board/sample_source.h"

namespace jex::analyzer {

// "0-7,10", "D4 D5", "4,5,12-15": channels 0..15 and ranges, by commas or blanks, with or
// without D. Empty: no channel (the repeat never holds by itself). False for anything else,
// the mask unchanged.
bool parse_channel_mask(std::string_view text, std::uint16_t& mask);

// The first buffer index where the two captures differ on the masked channels, within the
// samples both recorded; -1 when they agree there.
int first_difference(const Capture& before, const Capture& after, std::uint16_t mask);

} // namespace jex::analyzer
