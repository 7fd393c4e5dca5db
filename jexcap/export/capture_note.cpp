/*
 * Writes a capture's settings, and the samples an export leaves out, as short text lines, and
 * rebuilds the capture from them. note_lines builds key=value tokens and packs them into tagged
 * lines. On the way back, NoteReader::add splits such text into words, and word and runs fill one
 * CaptureNote; finish then hands it over if no required key is lacking, and assemble joins it with
 * the samples read from the exported file. The writer and the reader must stay in step on keys,
 * number bases and digit counts.
 */
#include "jexcap/export/capture_note.h"

#include <bit>
#include <charconv>
#include <cstdio>

namespace jexcap {
namespace {

constexpr int kSamples = static_cast<int>(jex::capture::kSampleCount);
constexpr std::size_t kLineLength = 100, kTokenLength = 80;

// The required keys, one bit each.
enum : unsigned {
    kOscillator = 1u << 0,
    kClock = 1u << 1,
    kPattern = 1u << 2,
    kMask = 1u << 3,
    kClocks = 1u << 4,
    kValid = 1u << 5,
    kBody = 1u << 6,
    kChannels = 1u << 7,
    // The low eight bits, 0xFF; a ninth required key needs its own bit and a larger shift here.
    kAllKeys = (1u << 8) - 1,
};

// The text must stay below 64 characters: snprintf returns the full length even when it cuts the
// text, and that length sets the size of the string.
std::string printed(const char* format, auto... values) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, values...);
    return std::string(text, static_cast<std::size_t>(n > 0 ? n : 0));
}

// "key=FROM:" and runs of the values at from..to, as tokens of at most kTokenLength characters.
// digits 4: whole words; 2: their high bytes.
void append_runs(const CaptureImage& image, const char* key, int from, int to, int digits, std::vector<std::string>& tokens) {
    std::string token;
    for (int i = from; i <= to;) {
        const unsigned value = digits == 4 ? image.samples[i] : image.samples[i] >> 8u;
        // Equal neighbours collapse into one run: samples 0, 0, 0, 5 from index 0 become
        // "rest=0:0000*3,0005".
        int n = 1;
        while (i + n <= to && (digits == 4 ? image.samples[i + n] : image.samples[i + n] >> 8u) == value) ++n;
        std::string run = printed("%0*x", digits, value) + (n > 1 ? "*" + std::to_string(n) : "");
        // A token that would pass the limit is closed and the next one starts with its own FROM
        // index, so each token can be read back without the ones before it.
        if (!token.empty() && token.size() + 1 + run.size() > kTokenLength) tokens.push_back(std::move(token)), token.clear();
        token += token.empty() ? std::string(key) + "=" + std::to_string(i) + ":" + run : "," + run;
        i += n;
    }
    if (!token.empty()) tokens.push_back(std::move(token));
}

std::vector<std::string> note_tokens(const CaptureImage& image, SampleRange body, int channels) {
    std::vector<std::string> tokens = {
        printed("oscillator=%08x", std::bit_cast<std::uint32_t>(image.oscillator_mhz)),
        printed("clock=%d", image.clock_code),
        printed("pattern=%04x", image.trigger_pattern),
        printed("mask=%04x", image.trigger_mask),
        printed("clocks=%d", image.trigger_clocks),
        printed("valid=%d..%d", image.first_valid, image.last_valid),
        printed("body=%d+%d", body.first, body.last - body.first + 1),
        printed("channels=%d", channels),
    };
    // When the body starts at 0 or ends at the last sample, the range on that side is empty and no
    // token is written for it.
    append_runs(image, "rest", 0, body.first - 1, 4, tokens);
    append_runs(image, "rest", body.last + 1, kSamples - 1, 4, tokens);
    // An export of 8 channels lacks the high bytes of the body, so they travel here.
    if (channels == 8) append_runs(image, "high", body.first, body.last, 2, tokens);
    return tokens;
}

template <typename Number>
bool parse_number(std::string_view text, Number& value, int base = 10) {
    // The test at == end rejects trailing characters, as in "12x", and the error code reports
    // values too large for the type.
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value, base);
    return !text.empty() && error == std::errc() && at == end;
}

bool parse_hex(std::string_view text, std::size_t digits, std::uint32_t& value) {
    return text.size() == digits && text.front() != '-' && text.front() != '+' && parse_number(text, value, 16);
}

// "A..B" or "A+N" into its two numbers.
bool parse_pair(std::string_view text, std::string_view separator, int& a, int& b) {
    // The search starts at 1 so that the first number has at least one character; "-1..5" splits
    // into -1 and 5.
    const std::size_t at = text.find(separator, 1);
    return at != std::string_view::npos && parse_number(text.substr(0, at), a) &&
           parse_number(text.substr(at + separator.size()), b);
}

bool fits_int16(int value) { return value >= -32768 && value <= 32767; }

} // namespace

std::vector<std::string> note_lines(const CaptureImage& image, SampleRange body, int channels) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& token : note_tokens(image, body, channels)) {
        if (!line.empty() && line.size() + 1 + token.size() > kLineLength) lines.push_back(std::move(line)), line.clear();
        // The tag opens each line, so a reader can recognise lines one by one; tokens are not
        // split across lines.
        line += (line.empty() ? std::string(kNoteTag) : std::string()) + " " + token;
    }
    lines.push_back(std::move(line));
    return lines;
}

bool NoteReader::add(std::string_view words, std::string& error) {
    seen_ = true;
    while (!words.empty()) {
        const std::size_t start = words.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos) break;
        words.remove_prefix(start);
        const std::size_t end = std::min(words.find_first_of(" \t\r\n"), words.size());
        const std::string_view token = words.substr(0, end);
        words.remove_prefix(end);
        const std::size_t equals = token.find('=');
        if (equals == std::string_view::npos) return error = "malformed '" + std::string(token.substr(0, 40)) + "'", false;
        if (!word(token.substr(0, equals), token.substr(equals + 1), error)) return false;
    }
    return true;
}

// The fields are filled before ok is tested, so after a false return the note may hold unusable
// values. A repeated key replaces the earlier value.
bool NoteReader::word(std::string_view key, std::string_view value, std::string& error) {
    CaptureImage& image = note_.image;
    std::uint32_t hex = 0;
    int a = 0, b = 0;
    bool ok = true;
    unsigned bit = 0;
    if (key == "oscillator") {
        ok = parse_hex(value, 8, hex), image.oscillator_mhz = std::bit_cast<float>(hex), bit = kOscillator;
    } else if (key == "clock" || key == "clocks") {
        ok = parse_number(value, a) && fits_int16(a);
        (key == "clock" ? image.clock_code : image.trigger_clocks) = static_cast<std::int16_t>(a);
        bit = key == "clock" ? kClock : kClocks;
    } else if (key == "pattern" || key == "mask") {
        ok = parse_hex(value, 4, hex);
        (key == "pattern" ? image.trigger_pattern : image.trigger_mask) = static_cast<std::uint16_t>(hex);
        bit = key == "pattern" ? kPattern : kMask;
    } else if (key == "valid") {
        ok = parse_pair(value, "..", a, b) && fits_int16(a) && fits_int16(b), bit = kValid;
        image.first_valid = static_cast<std::int16_t>(a), image.last_valid = static_cast<std::int16_t>(b);
    } else if (key == "body") {
        // "100+50" covers 100..149. Comparing b with kSamples - a avoids the overflow that a + b
        // could cause in the test.
        ok = parse_pair(value, "+", a, b) && a >= 0 && b >= 1 && b <= kSamples - a, bit = kBody;
        note_.body = {a, a + b - 1};
    } else if (key == "channels") {
        ok = parse_number(value, a) && (a == 8 || a == 16), note_.channels = a, bit = kChannels;
    } else if (key == "rest" || key == "high") {
        // No bit is recorded, because a capture exported whole with 16 channels has neither key.
        return runs(value, key == "high", error);
    }
    if (!ok) return error = "bad " + std::string(key) + "=" + std::string(value.substr(0, 40)), false;
    found_ |= bit; // other keys are passed over: a later jexcap may add some
    return true;
}

// FROM:V[*N],... into the image from index FROM on.
bool NoteReader::runs(std::string_view value, bool high, std::string& error) {
    const std::string_view shown = value.substr(0, 40);
    const std::size_t colon = value.find(':');
    int index = 0;
    if (colon == std::string_view::npos || !parse_number(value.substr(0, colon), index) || index < 0 || index >= kSamples)
        return error = std::string("bad ") + (high ? "high" : "rest") + "=" + std::string(shown), false;
    for (std::string_view list = value.substr(colon + 1); !list.empty();) {
        const std::size_t comma = std::min(list.find(','), list.size());
        const std::string_view run = list.substr(0, comma);
        list.remove_prefix(std::min(comma + 1, list.size()));
        const std::size_t star = std::min(run.find('*'), run.size());
        std::uint32_t word = 0;
        int count = 1;
        // The count is bounded by the room left from index on, so the loop below cannot write past
        // the buffer; without a '*' the count is 1.
        if (!parse_hex(run.substr(0, star), high ? 2 : 4, word) ||
            (star < run.size() && (!parse_number(run.substr(star + 1), count) || count < 1)) || count > kSamples - index)
            return error = std::string("bad run '") + std::string(run.substr(0, 40)) + "' in " + (high ? "high" : "rest"), false;
        for (; count > 0; --count, ++index) {
            std::uint16_t& sample = note_.image.samples[static_cast<std::size_t>(index)];
            // A high run keeps the low byte: 12 on sample 0034 gives 1234.
            sample = high ? static_cast<std::uint16_t>((sample & 0x00FFu) | (word << 8)) : static_cast<std::uint16_t>(word);
        }
    }
    return true;
}

bool NoteReader::finish(CaptureNote& note, std::string& error) const {
    // note is left alone unless every required key was found.
    if (found_ != kAllKeys) return error = "incomplete: it lacks a setting", false;
    note = note_;
    return true;
}

bool assemble(const CaptureNote& note, const CaptureImage& from_file, SampleRange file_range, CaptureImage& image,
              std::string& error) {
    // Unequal ranges would mix samples of the note and of the file at the wrong places, so nothing
    // is assembled and image stays as it was.
    if (file_range.first != note.body.first || file_range.last != note.body.last) {
        error = "its samples lie at buffer indices " + std::to_string(file_range.first) + ".." +
                std::to_string(file_range.last) + ", its jexlogic-capture settings say " + std::to_string(note.body.first) +
                ".." + std::to_string(note.body.last) + " (edited?); --period imports it without them";
        return false;
    }
    image = note.image;
    for (int i = note.body.first; i <= note.body.last; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // With 8 channels only the low byte comes from the file: ab from the file and 12 from the
        // note give 12ab.
        image.samples[at] = note.channels == 8
                                ? static_cast<std::uint16_t>((note.image.samples[at] & 0xFF00u) | (from_file.samples[at] & 0x00FFu))
                                : from_file.samples[at];
    }
    return true;
}

} // namespace jexcap
