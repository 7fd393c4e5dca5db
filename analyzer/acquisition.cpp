/*
 * Defines acquire with an empty body, so a call changes nothing.
 */
#include "analyzer/acquisition.h"

namespace jex::analyzer {
void acquire(std::uint16_t, std::uint16_t, std::int16_t) {}
} // namespace jex::analyzer
