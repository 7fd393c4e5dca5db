/*
 * Turns messages into single lines on stderr and into exit statuses. bad_input() and bad_usage()
 * both go through report(), which erases a showing progress line before it writes.
 */
#include "jexcap/messages.h"

#include <cstdio>

#include "jexcap/cli.h"
#include "jexcap/progress.h"

namespace jexcap {

std::string excerpt(std::string_view bytes) {
    constexpr std::size_t kShown = 40;
    std::string text = "'";
    text += bytes.substr(0, kShown);
    // 40 bytes are shown whole; from 41 on, the dots follow the closing quote.
    text += bytes.size() > kShown ? "'..." : "'";
    return text;
}

std::string escaped(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Doubled, so that a literal \x41 in the text differs from an escaped byte.
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

void report(std::string_view message) {
    clear_progress_line();
    const std::string line = "jexcap: " + escaped(message) + "\n";
    std::fputs(line.c_str(), stderr);
}

int bad_input(std::string_view message) {
    report(message);
    return kExitBadInput;
}

int bad_usage(std::string_view message) {
    report(message);
    return kExitUsage;
}

} // namespace jexcap
