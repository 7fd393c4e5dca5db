#include "analyzer/data_search.h"

namespace jex::analyzer {
std::int16_t search_samples(std::int16_t start) { return start; }
char* format_pattern16(std::uint16_t, std::uint16_t, char* buffer) {
    buffer[0] = '\0';
    return buffer;
}
} // namespace jex::analyzer
