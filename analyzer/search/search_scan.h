#pragma once
// The scan half of the data search, free of the console.
#include <cstdint>

namespace jex::analyzer {

enum class SearchDirection { forward, reverse };

constexpr bool sample_matches(std::uint16_t sample, std::uint16_t pattern, std::uint16_t mask) {
    return static_cast<std::uint16_t>(sample | mask) == pattern;
}

// First matching index from start (start itself included): forward up to the end of the
// buffer, reverse down to first_valid. -1 when nothing matches. Only indices inside the buffer
// are read, whatever start and the valid range hold.
int find_sample(int start, SearchDirection direction, std::uint16_t pattern, std::uint16_t mask);

} // namespace jex::analyzer
