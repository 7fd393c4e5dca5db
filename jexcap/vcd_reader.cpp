/*
 * Parses the text of a value change dump in one pass into times, each with the 16-bit word that
 * holds from then on. Reader::run() reads the header into signals, maps them to channels, indexes
 * them by identifier and then applies the changes to a running word, which is stored when time
 * moves on and once more at the end. All steps draw on the same Tokens cursor, so each must
 * consume exactly its own words. The first failure sets error and ends the reading.
 */
#include "jexcap/vcd_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>

namespace jexcap {
namespace {

struct Signal {
    std::string id;
    std::string name;
    int width;
    bool real;              // a real number: known, but no channel
    int first_channel = -1; // -1: not mapped
};

// Hands out views into the text rather than copies, so the text must outlive every token.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}
    // The next white-space separated token; empty at the end.
    std::string_view next() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
        std::size_t start = at_;
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
        return text_.substr(start, at_ - start);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Collects the tokens of a section up to its $end; false when the text ends first.
bool section(Tokens& tokens, std::vector<std::string_view>& words, std::string_view keyword, std::string& error) {
    words.clear();
    for (std::string_view token = tokens.next(); !token.empty(); token = tokens.next()) {
        // Matched only as a token of its own, and consumed but not added to words.
        if (token == "$end") return true;
        words.push_back(token);
    }
    error = "truncated: " + std::string(keyword) + " has no $end";
    return false;
}

bool parse_count(std::string_view digits, std::uint64_t limit, std::uint64_t& value) {
    if (digits.empty()) return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so value can neither pass limit nor wrap. With limit 100 and
        // value 10, digit 0 passes as 10 <= 100 / 10, while digit 1 fails as 10 > 99 / 10 = 9.
        // limit must be at least 9, or limit - digit could wrap.
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

// "1 ns", "10ps", "100 us": the unit in microseconds.
bool parse_timescale(const std::vector<std::string_view>& words, double& tick_us, std::string& error) {
    std::string joined;
    for (auto w : words) joined += w;
    std::size_t digits = 0;
    while (digits < joined.size() && std::isdigit(static_cast<unsigned char>(joined[digits]))) ++digits;
    const std::string number = joined.substr(0, digits);
    const std::string unit = joined.substr(digits);
    static const std::pair<const char*, double> kUnits[] = {{"s", 1e6},   {"ms", 1e3},  {"us", 1.0},
                                                             {"ns", 1e-3}, {"ps", 1e-6}, {"fs", 1e-9}};
    // The number is compared as text, so "010" or "5" is refused. "10 ns" gives 10 * 1e-3 = 0.01
    // us.
    if (number == "1" || number == "10" || number == "100") {
        for (const auto& [name, us] : kUnits) {
            if (unit == name) {
                tick_us = std::stod(number) * us;
                return true;
            }
        }
    }
    error = "unsupported $timescale '" + joined + "'";
    return false;
}

bool parse_var(const std::vector<std::string_view>& words, std::vector<Signal>& signals, std::string& error) {
    std::uint64_t width = 0;
    // The words are type, width, identifier and name; later ones, such as a bit range, are not
    // read. The limit on width keeps the cast to int below exact.
    if (words.size() < 4 || !parse_count(words[1], 1u << 20, width) || width == 0) {
        error = "malformed $var";
        return false;
    }
    // A second $var with the same identifier is the same signal under another name.
    for (const Signal& s : signals)
        if (s.id == words[2]) return true;
    const bool real = words[0] == "real" || words[0] == "realtime";
    signals.push_back({std::string(words[2]), std::string(words[3]), static_cast<int>(width), real});
    return true;
}

// The number a name ends with, or -1.
int trailing_number(const std::string& name) {
    std::size_t start = name.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
    // At most two digits count, which also keeps stoi in range: "D07" gives 7, "D100" and "clk"
    // give -1.
    if (start == name.size() || name.size() - start > 2) return -1;
    return std::stoi(name.substr(start));
}

// Holds only if every signal that is not real is one bit wide and ends in a number from 0 to 15 of
// its own: D0, D1 and D7 go to channels 0, 1 and 7. All are checked before the first is assigned,
// so on false map_channels() starts from unmapped signals.
bool map_by_name(std::vector<Signal>& signals) {
    std::uint32_t used = 0;
    for (const Signal& s : signals) {
        if (s.real) continue;
        const int n = trailing_number(s.name);
        // n is known to be 0 to 15 by the time it is used as a shift.
        if (s.width != 1 || n < 0 || n > 15 || (used & (1u << n))) return false;
        used |= 1u << n;
    }
    for (Signal& s : signals)
        if (!s.real) s.first_channel = trailing_number(s.name);
    return true;
}

void map_channels(std::vector<Signal>& signals, std::vector<std::string>& notes) {
    if (map_by_name(signals)) return;
    // Otherwise signals are packed in declared order. Widths 8, 4 and 8 start at channels 0, 8 and
    // 12; the third keeps only its four lowest bits, and a fourth is left out with a note.
    int next = 0;
    for (Signal& s : signals) {
        if (s.real) continue;
        if (next >= 16) {
            notes.push_back("signal '" + s.name + "' left out: all 16 channels are taken");
            continue;
        }
        if (next + s.width > 16) notes.push_back("signal '" + s.name + "' cut to the channels left");
        s.first_channel = next;
        next = std::min(16, next + s.width);
    }
}

} // namespace

namespace {

struct Reader {
    Reader(std::string_view text, VcdDump& out, std::string& message) : tokens(text), dump(out), error(message) {}

    Tokens tokens;
    VcdDump& dump;
    std::string& error;
    std::vector<Signal> signals;
    std::unordered_map<std::string, std::size_t> by_id;
    std::vector<std::string_view> words;
    std::uint64_t time = 0;
    bool timed = false; // a timestamp has been seen
    // The state of all channels at the current time. It starts at 0, so a channel is low until its
    // first change.
    std::uint16_t word = 0;

    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    bool header() {
        for (std::string_view token = tokens.next();; token = tokens.next()) {
            if (token.empty()) return fail("truncated: no $enddefinitions");
            if (token.front() != '$') return fail("unexpected '" + std::string(token) + "' in the header");
            if (!section(tokens, words, token, error)) return false;
            // Tested only after section() has consumed the closing $end, so that changes() starts
            // at the first token of the body.
            if (token == "$enddefinitions") return true;
            if (token == "$timescale" && !parse_timescale(words, dump.tick_us, error)) return false;
            if (token == "$var" && !parse_var(words, signals, error)) return false;
        }
    }

    void record() {
        // One entry per time: a second record at the same time overwrites the word.
        if (!dump.times.empty() && dump.times.back() == time)
            dump.words.back() = word;
        else {
            dump.times.push_back(time);
            dump.words.push_back(word);
        }
    }

    bool timestamp(std::string_view digits) {
        std::uint64_t t = 0;
        if (!parse_count(digits, kMaxTimestamp, t)) return fail("bad or too large timestamp '#" + std::string(digits) + "'");
        if (timed && t < time) return fail("timestamps go backwards at #" + std::string(digits));
        // Stores the old state under the old time before moving on, so several changes under one
        // timestamp make one entry. With ! on channel 0, "#0 1! #5 0!" stores word 1 at time 0
        // when #5 arrives, and word 0 at time 5 at the end. Changes before the first timestamp
        // stay in word and count from that timestamp.
        if (timed && t != time) record();
        time = t;
        timed = true;
        return true;
    }

    const Signal* lookup(std::string_view id) {
        auto found = by_id.find(std::string(id));
        if (found == by_id.end()) {
            fail("unknown identifier '" + std::string(id) + "'");
            return nullptr;
        }
        // The pointer stays good while changes are read, because signals grows only in the header.
        return &signals[found->second];
    }

    // Bits from the lowest: the last character of value is bit 0.
    void set_bits(const Signal& s, std::string_view value) {
        if (s.first_channel < 0) return;
        for (int bit = 0; bit < s.width && s.first_channel + bit < 16; ++bit) {
            // Bits beyond the value's length are low, and so are x and z. "101" on a signal of
            // width 8 sets bits 0 and 2 and clears the other six.
            const bool high = bit < static_cast<int>(value.size()) && value[value.size() - 1 - static_cast<std::size_t>(bit)] == '1';
            const auto mask = static_cast<std::uint16_t>(1u << (s.first_channel + bit));
            word = static_cast<std::uint16_t>(high ? (word | mask) : (word & ~mask));
        }
    }

    bool value_change(std::string_view token) {
        const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(token.front())));
        if (kind == 'b' || kind == 'r') {
            // Vector and real values have their identifier in the next token. It is taken here, so
            // an identifier that starts with # or $ never reaches the tests in changes().
            std::string_view id = tokens.next();
            if (id.empty()) return fail("truncated: value '" + std::string(token) + "' has no identifier");
            const Signal* s = lookup(id);
            if (!s) return false;
            // A real value has its identifier checked but sets no bits.
            if (kind == 'b') set_bits(*s, token.substr(1));
            return true;
        }
        if (std::string_view("01xz").find(kind) == std::string_view::npos)
            return fail("unexpected '" + std::string(token) + "' in the value changes");
        if (token.size() < 2) return fail("value '" + std::string(token) + "' has no identifier");
        const Signal* s = lookup(token.substr(1));
        if (!s) return false;
        set_bits(*s, kind == '1' ? "1" : "0");
        return true;
    }

    bool changes() {
        for (std::string_view token = tokens.next(); !token.empty(); token = tokens.next()) {
            if (token.front() == '#') {
                if (!timestamp(token.substr(1))) return false;
            } else if (token == "$comment") {
                // The comment's words are skipped up to its $end, since they could otherwise be
                // read as changes.
                if (!section(tokens, words, token, error)) return false;
            } else if (token.front() == '$') {
                continue; // $dumpvars, $dumpall, $dumpon, $dumpoff and their $end
            } else if (!value_change(token)) {
                return false;
            }
        }
        if (!timed && dump.times.empty()) return fail("no timestamps: the dump holds no time");
        // Stores the state after the last timestamp; it also ensures at least one entry on
        // success, which sample_dump() needs for front() and back().
        record();
        return true;
    }

    bool run() {
        dump = VcdDump{};
        if (!header()) return false;
        if (dump.tick_us == 0.0) return fail("no $timescale");
        // Has to follow the whole header, since the choice between mapping by name and packing
        // depends on all signals.
        map_channels(signals, dump.notes);
        for (std::size_t i = 0; i < signals.size(); ++i) by_id.emplace(signals[i].id, i);
        if (signals.empty()) return fail("no $var: the dump has no signals");
        return changes();
    }
};

} // namespace

bool read_vcd(std::string_view text, VcdDump& dump, std::string& error) {
    Reader reader(text, dump, error);
    return reader.run();
}

} // namespace jexcap
