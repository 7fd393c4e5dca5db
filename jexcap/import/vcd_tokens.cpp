/*
 * Cuts the input into blank-separated words, returned as views into its buffer; an empty view
 * means the end or a failure, which sets the error.
 */
#include "jexcap/import/vcd_tokens.h"

namespace jexcap {

std::string_view VcdTokens::next() {
    for (;;) {
        const std::string_view data = input_.data();
        std::size_t start = 0;
        while (start < data.size() && is_vcd_space(data[start])) ++start;
        std::size_t end = start;
        while (end < data.size() && !is_vcd_space(data[end])) ++end;
        // Only a blank after the word proves it complete.
        if (end < data.size()) {
            input_.consume(end);
            return data.substr(start, end - start);
        }
        // The word may go on beyond the bytes at hand.
        input_.consume(start);
        if (input_.refill()) continue;
        if (input_.failed()) {
            error_ = input_.error();
            return {};
        }
        // Checked before the end of input is assumed, or an oversized word would pass as the last
        // one.
        if (input_.full()) {
            error_ = "a word of more than " + std::to_string(input_.capacity()) + " bytes at byte " + std::to_string(offset());
            return {};
        }
        // The last word may lack a blank after it; with nothing left, this is empty.
        const std::string_view last = input_.data();
        input_.consume(last.size());
        return last;
    }
}

} // namespace jexcap
