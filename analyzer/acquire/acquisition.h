#pragma once
// acquire/: the acquisition run (F4): arm the source (the board, or a device put in its place),
// wait for the trigger, take the samples.
#include <cstdint>

namespace jex::analyzer {

void acquire(std::uint16_t pattern, std::uint16_t mask, std::int16_t code);

} // namespace jex::analyzer
