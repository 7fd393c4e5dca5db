#pragma once
// The text of a decoder stack and of an annotation filter, split and checked before anything
// reaches the decoder library: a decoder id and option keys are plain identifiers, option values
// printable ASCII, so no other text can ever get there.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jex::decode {

struct DecoderSpec {
    std::string id;                                           // "uart"
    std::vector<std::pair<std::string, std::string>> options; // {"rx", "D4"}, {"baudrate", "115200"}
};

struct FilterEntry {
    std::string decoder;            // "uart"
    std::vector<std::string> names; // class or row ids; empty: every annotation of the decoder
};

constexpr std::size_t kMaxStackText = 1024;
constexpr std::size_t kMaxDecoders = 8;

// "id:key=value:key=value,id:..." -> the stack, bottom decoder first.
bool parse_stack(std::string_view text, std::vector<DecoderSpec>& stack, std::string& error);
// "id=name:name,id" -> the entries; empty text gives none.
bool parse_filter(std::string_view text, std::vector<FilterEntry>& filter, std::string& error);

// "D0".."D15" -> 0..15; -1 for anything else.
int channel_number(std::string_view name);

// Names compared as sigrok-cli compares them: case and '-' against '_' do not matter.
bool same_name(std::string_view a, std::string_view b);

// The user's text inside a message: at most a few characters, non-printable ones as '?'.
std::string quoted(std::string_view text);

} // namespace jex::decode
