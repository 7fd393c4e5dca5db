#include "analyzer/search/find_again.h"

namespace jex::analyzer {

SearchMemory last_search{false, 0xFFFF, 0xFFFF};

void remember_search(std::uint16_t pattern, std::uint16_t mask) { last_search = {true, pattern, mask}; }

int find_again(int start, SearchDirection direction) {
    if (!last_search.known) return -1;
    return find_sample(start, direction, last_search.pattern, last_search.mask);
}

} // namespace jex::analyzer
