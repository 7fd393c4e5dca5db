#pragma once
// search/: the data search (S) and find-again (N, B) that both views run.
#include <cstdint>

namespace jex::analyzer {

// Returns the first match from start in the chosen direction, or start when nothing matches.
std::int16_t search_samples(std::int16_t start);
// The search's message when nothing matches, and its wait for one key.
void tell_not_found();
char* format_pattern16(std::uint16_t pattern, std::uint16_t mask, char* buffer);

} // namespace jex::analyzer
