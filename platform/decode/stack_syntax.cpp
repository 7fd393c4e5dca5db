/*
 * Cuts a stack or filter text at its separators into views, checks the pieces for length and
 * characters, and copies the accepted ones into specs or entries. A stack is cut at commas into
 * decoders, at colons into an id and its options, and at the first equals sign into key and value.
 * The first bad piece ends the parse with false and a message; entries before it stay in the
 * output. Nothing is kept between calls.
 */
#include "platform/decode/stack_syntax.h"

#include <algorithm>

namespace jex::decode {
namespace {

constexpr std::size_t kMaxName = 40;
constexpr std::size_t kMaxQuoted = 16;

bool is_identifier(std::string_view text) {
    if (text.empty() || text.size() > kMaxName) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Spaces and control characters fail the lower bound; bytes from 0x80 up fail one bound or the
// other, whether char is signed or not.
bool is_value(std::string_view text) {
    return !text.empty() && text.size() <= kMaxStackText &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// An empty text gives one empty part and "a,,b" gives three, so the result has a front, and a
// stray separator reaches the callers as an empty name to refuse. The parts are views into the
// caller's text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

bool fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

bool parse_option(std::string_view token, DecoderSpec& spec, std::string& error) {
    // Only the first equals sign separates, so "k=a=b" gives the value "a=b".
    const std::size_t equals = token.find('=');
    if (equals == std::string_view::npos) return fail(error, "option " + quoted(token) + " needs key=value");
    const std::string_view key = token.substr(0, equals), value = token.substr(equals + 1);
    if (!is_identifier(key)) return fail(error, "bad option name " + quoted(key));
    if (!is_value(value)) return fail(error, "bad value for " + quoted(key));
    for (const auto& [known, _] : spec.options)
        if (known == key) return fail(error, quoted(key) + " given twice");
    spec.options.emplace_back(key, value);
    return true;
}

bool parse_decoder(std::string_view text, DecoderSpec& spec, std::string& error) {
    const std::vector<std::string_view> tokens = split(text, ':');
    // The id goes on to be a folder and Python module name, so the hyphen that option keys may
    // contain is refused here.
    if (!is_identifier(tokens.front()) || tokens.front().find('-') != std::string_view::npos)
        return fail(error, tokens.front().empty() ? "missing decoder name" : "bad decoder name " + quoted(tokens.front()));
    spec.id = tokens.front();
    for (std::size_t i = 1; i < tokens.size(); ++i)
        if (!parse_option(tokens[i], spec, error)) return false;
    return true;
}

} // namespace

bool parse_stack(std::string_view text, std::vector<DecoderSpec>& stack, std::string& error) {
    stack.clear();
    if (text.size() > kMaxStackText) return fail(error, "decoder stack too long");
    // An empty text still yields one part, which parse_decoder refuses as a missing name, so
    // success means at least one decoder.
    const std::vector<std::string_view> parts = split(text, ',');
    if (parts.size() > kMaxDecoders) return fail(error, "more than 8 decoders stacked");
    for (std::string_view part : parts) {
        DecoderSpec spec;
        if (!parse_decoder(part, spec, error)) return false;
        stack.push_back(std::move(spec));
    }
    return true;
}

bool parse_filter(std::string_view text, std::vector<FilterEntry>& filter, std::string& error) {
    filter.clear();
    if (text.empty()) return true;
    if (text.size() > kMaxStackText) return fail(error, "annotation filter too long");
    for (std::string_view part : split(text, ',')) {
        const std::size_t equals = part.find('=');
        FilterEntry entry;
        const std::string_view decoder = part.substr(0, equals);
        if (!is_identifier(decoder)) return fail(error, "bad decoder name " + quoted(decoder) + " in -A");
        entry.decoder = decoder;
        // Without an equals sign names stays empty, which selects the whole decoder; "uart="
        // yields one empty name and fails instead.
        if (equals != std::string_view::npos) {
            for (std::string_view name : split(part.substr(equals + 1), ':')) {
                if (!is_identifier(name)) return fail(error, "bad annotation name " + quoted(name));
                entry.names.emplace_back(name);
            }
        }
        filter.push_back(std::move(entry));
    }
    return true;
}

int channel_number(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || (name[0] != 'D' && name[0] != 'd')) return -1;
    if (name.size() == 3 && name[1] == '0') return -1; // "D05" is no channel name
    // At most two digits follow the letter, so number cannot pass 99: "D15" goes 1, then 15, while
    // "D16" ends as -1.
    int number = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number <= 15 ? number : -1;
}

bool same_name(std::string_view a, std::string_view b) {
    auto canonical = [](char c) {
        if (c == '-') return '_';
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return canonical(x) == canonical(y); });
}

std::string quoted(std::string_view text) {
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < kMaxQuoted; ++i)
        out += text[i] >= ' ' && text[i] < 0x7F ? text[i] : '?';
    if (text.size() > kMaxQuoted) out += "...";
    return out + "'";
}

} // namespace jex::decode
