// The decoder stack and annotation filter texts: whatever they hold, the parser either refuses
// them or yields only identifiers and printable values, the only text the library ever sees.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/decode/stack_syntax.h"

namespace {

// Hyphens pass here because option keys and filter names may hold them; decoder ids are held to a
// stricter rule below. Empty text fails.
bool identifier(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
    return true;
}

// A space fails too. Bytes from 0x80 up are caught on either kind of char: negative when signed,
// so below the space, and above 0x7F when unsigned.
bool printable(std::string_view text) {
    for (char c : text)
        if (c <= ' ' || c >= 0x7F) return false;
    return !text.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<jex::decode::DecoderSpec> stack;
    std::vector<jex::decode::FilterEntry> filter;
    std::string error;
    if (jex::decode::parse_stack(text, stack, error)) {
        if (stack.empty() || stack.size() > jex::decode::kMaxDecoders) std::abort();
        for (const auto& spec : stack) {
            // An id such as "rx-data" passes identifier() but still aborts here, because of its
            // hyphen.
            if (!identifier(spec.id) || spec.id.find('-') != std::string::npos) std::abort();
            for (const auto& [key, value] : spec.options)
                if (!identifier(key) || !printable(value) || value.find_first_of(":,") != std::string::npos) std::abort();
        }
    } else if (error.empty()) {
        // A refused stack must come with a message.
        std::abort();
    }
    // The error string may still hold the stack's message at this point, so its content would
    // prove nothing about a refused filter.
    if (jex::decode::parse_filter(text, filter, error)) {
        for (const auto& entry : filter) {
            if (!identifier(entry.decoder)) std::abort();
            for (const auto& name : entry.names)
                if (!identifier(name)) std::abort();
        }
    }
    // The results are dropped: these calls only have to survive arbitrary bytes, empty text
    // included.
    jex::decode::channel_number(text);
    jex::decode::same_name(text, "rx-data");
    jex::decode::quoted(text);
    return 0;
}
