/*
 * Tells the format from the first bytes, refilling until eight are buffered or no more come, and
 * leaves them for the reader that follows.
 */
#include "jexcap/import/input_format.h"

#include "jexcap/import/vcd_tokens.h"

namespace jexcap {

InputFormat sniff_format(Input& input) {
    for (;;) {
        std::string_view data = input.data();
        std::size_t spaces = 0;
        while (spaces < data.size() && is_vcd_space(data[spaces])) ++spaces;
        // Dropping these keeps a long run of blanks from filling the buffer; blanks before text
        // stay, so the '$' test skips them again.
        if (spaces > 0 && spaces == data.size()) input.consume(spaces); // only white space so far
        if (input.data().size() >= 8 || !input.refill()) break;
    }
    const std::string_view data = input.data();
    if (data.empty()) return InputFormat::empty;
    if (data.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return InputFormat::session;
    if (data.substr(0, 6) == "clock,") return InputFormat::csv;
    std::size_t at = 0;
    while (at < data.size() && is_vcd_space(data[at])) ++at;
    if (at < data.size() && data[at] == '$') return InputFormat::vcd;
    return InputFormat::unknown;
}

std::string first_bytes(const Input& input) {
    const std::string_view data = input.data();
    // Without a newline find() gives npos, and the 48 applies.
    return std::string(data.substr(0, std::min<std::size_t>(data.find('\n'), 48)));
}

} // namespace jexcap
