#pragma once
// acquire/: the acquisition run (F4): arm the board, wait for the trigger, read the samples back.
#include <cstdint>

namespace jex::analyzer {

void acquire(std::uint16_t pattern, std::uint16_t mask, std::int16_t code);

} // namespace jex::analyzer
