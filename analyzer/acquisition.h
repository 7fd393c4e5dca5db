/*
 * Declares acquire, which takes three settings by value and returns nothing.
 */
#pragma once
#include <cstdint>

namespace jex::analyzer {

void acquire(std::uint16_t pattern, std::uint16_t mask, std::int16_t code);

} // namespace jex::analyzer
