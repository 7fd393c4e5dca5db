/*
 * Turns a value change dump into 16-bit channel words for a sink, in one pass over its tokens. The
 * header is read up to $enddefinitions, filling the signal table and the channel map; then the
 * caller's prepare function picks the sink, and the value changes follow. Changes only edit the
 * current word, and it is a later timestamp that hands the word on. A step that fails leaves its
 * message in the shared error string and returns false, which ends the run.
 */
#include "jexcap/import/vcd_reader.h"

#include <cstring>

#include "jexcap/export/capture_note.h"
#include "jexcap/import/channel_map.h"
#include "jexcap/import/session_reader.h"
#include "jexcap/import/signal_table.h"
#include "jexcap/import/vcd_tokens.h"
#include "jexcap/messages.h"

namespace jexcap {
namespace {

// Tests before multiplying, so value never passes limit or wraps: with a limit of 255, 25 followed
// by 6 is refused since (255 - 6) / 10 = 24, while 25 followed by 5 passes. The limit must be at
// least 9, or limit - digit could wrap. After a failure value may hold a partial number.
bool parse_count(std::string_view digits, std::uint64_t limit, std::uint64_t& value) {
    if (digits.empty()) return false;
    value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (limit - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// "1 ns", "10ps", "100 us": the unit in microseconds.
bool parse_timescale(const std::string& joined, double& tick_us, std::string& error) {
    std::size_t digits = 0;
    while (digits < joined.size() && joined[digits] >= '0' && joined[digits] <= '9') ++digits;
    const std::string_view number = std::string_view(joined).substr(0, digits);
    const std::string_view unit = std::string_view(joined).substr(digits);
    static const std::pair<const char*, double> kUnits[] = {{"s", 1e6},   {"ms", 1e3},  {"us", 1.0},
                                                             {"ns", 1e-3}, {"ps", 1e-6}, {"fs", 1e-9}};
    // The number is compared as text, so "01", "1000" or a missing number gives 0 and is refused
    // below.
    const double magnitude = number == "1" ? 1.0 : number == "10" ? 10.0 : number == "100" ? 100.0 : 0.0;
    for (const auto& [name, us] : kUnits) {
        if (magnitude > 0.0 && unit == name) {
            // "10ns" gives 10 * 1e-3 = 0.01 microseconds.
            tick_us = magnitude * us;
            return true;
        }
    }
    error = "unsupported $timescale " + excerpt(joined) + " (1, 10 or 100 of s, ms, us, ns, ps or fs)";
    return false;
}

// A short copy of a word, its start or its end, that the next read of the buffer would move.
struct Kept {
    char bytes[48];
    std::size_t size;
    // Words over 48 bytes are cut: to their first 48, or with end set to their last 48.
    explicit Kept(std::string_view word, bool end = false) : size(std::min(word.size(), sizeof bytes)) {
        const std::size_t at = end ? word.size() - size : 0;
        std::memcpy(bytes, word.data() + at, size);
    }
    std::string_view view() const { return {bytes, size}; }
};

// Good for one run: the table, the word and the time are not reset. Tokens are views into the
// input's buffer, so whatever must outlive the next read is copied first.
class VcdReader {
public:
    VcdReader(Input& input, const VcdPrepare& prepare, std::vector<std::string>& notes, std::string& error)
        : tokens_(input), prepare_(prepare), notes_(notes), error_(error), signals_(kVcdLimits.max_table_bytes) {}

    // The order matters: channels are settled once all signals are declared, and prepare_ sees a
    // complete header. A null sink ends the run with the message prepare_ left.
    bool run() {
        if (!header()) return false;
        if (header_.tick_us == 0.0) return fail("no $timescale in the header");
        if (signals_.size() == 0) return fail("no $var: the dump has no signals");
        channels_.finish(signals_, notes_, !header_.capture_note.empty());
        sink_ = prepare_(header_, error_);
        return sink_ && changes();
    }

private:
    // Returns false so that callers can fail and return in one statement.
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    // A word missing: the input ended, or could not be read.
    bool ended(const std::string& what) { return fail(tokens_.error().empty() ? "truncated: " + what : tokens_.error()); }

    bool header() {
        for (bool first = true;; first = false) {
            const std::string_view token = tokens_.next();
            if (token.empty()) return ended("the header has no $enddefinitions");
            if (token.front() == '#' && !first) return fail("the header has no $enddefinitions before " + excerpt(token));
            if (token.front() != '$')
                return fail(first ? "not a VCD file: it begins with " + excerpt(token)
                                  : "unexpected " + excerpt(token) + " in the header");
            // Copied because the section readers below move on through the buffer while the
            // keyword is still needed.
            const std::string keyword(Kept(token).view());
            if (keyword == "$var") {
                if (!var()) return false;
            } else if (keyword == "$timescale") {
                if (!timescale()) return false;
            } else if (keyword == "$comment") {
                if (!comment()) return false;
            } else if (!skip_section(keyword)) {
                // The section is skipped through its $end before the keyword is compared, so the
                // changes start right after $enddefinitions $end.
                return false;
            } else if (keyword == "$enddefinitions") {
                return true;
            }
        }
    }

    bool skip_section(const std::string& keyword) {
        for (std::string_view token = tokens_.next(); !token.empty(); token = tokens_.next())
            if (token == "$end") return true;
        return ended(keyword + " has no $end");
    }

    // A comment of ours keeps its words, and sigrok-cli's sample rate is kept; others are
    // passed over.
    bool comment() {
        std::string_view token = tokens_.next();
        // The first word alone decides what kind of comment this is.
        const bool ours = token == kNoteTag, rate = token == "Acquisition";
        std::string last[2];
        for (; !token.empty(); token = tokens_.next()) {
            if (token == "$end") {
                // In "Acquisition with 8/8 channels at 24 MHz" the last two words are "24" and
                // "MHz", joined to "24 MHz". Text that is no rate sets the field back to 0.
                if (rate && !parse_samplerate(last[0] + " " + last[1], header_.stated_rate_hz)) header_.stated_rate_hz = 0.0;
                return true;
            }
            // A window over the last two words, since only $end shows which they were.
            if (rate) last[0] = last[1], last[1] = std::string(token.substr(0, 32));
            if (!ours || token == kNoteTag) continue;
            // Counting with >= leaves room for the blank added after the word. The limit covers
            // all such comments together, as they append to one note.
            if (header_.capture_note.size() + token.size() >= kVcdLimits.max_note_bytes)
                return fail("the jexlogic-capture comments are longer than " + std::to_string(kVcdLimits.max_note_bytes) + " bytes");
            header_.capture_note.append(token).push_back(' ');
        }
        return ended("$comment has no $end");
    }

    bool timescale() {
        std::string joined;
        for (std::string_view token = tokens_.next(); !token.empty(); token = tokens_.next()) {
            if (token == "$end") return parse_timescale(joined, header_.tick_us, error_);
            // The blanks are dropped, so "1 ns" and "1ns" both become "1ns". Both bounds keep a
            // runaway section from growing the string beyond 127 bytes.
            if (joined.size() < 64) joined += token.substr(0, 64);
        }
        return ended("$timescale has no $end");
    }

    // $var type width id name [range] $end
    bool var() {
        // The words go into members to outlive the token and reuse their storage from one $var to
        // the next. Words after the fourth, such as a bit range, are ignored.
        std::string* const words[] = {&type_, &width_, &id_, &name_};
        std::size_t count = 0;
        std::string_view token = tokens_.next();
        for (; !token.empty() && token != "$end"; token = tokens_.next())
            if (count < 4) words[count++]->assign(token);
        if (token.empty()) return ended("$var has no $end");
        if (count < 4 || !all_digits(width_) || width_.find_first_not_of('0') == std::string::npos)
            return fail("malformed $var: it needs a type, a width of at least 1, an identifier and a name");
        std::uint64_t width = 0;
        // The width is known to be digits and not zero here, so a failure can only mean that it is
        // over the limit.
        if (!parse_count(width_, static_cast<std::uint64_t>(kVcdLimits.max_width), width))
            return fail("$var " + excerpt(name_) + " is " + width_.substr(0, 24) + " bits wide, over the limit of " +
                        std::to_string(kVcdLimits.max_width));
        return declare(static_cast<int>(width));
    }

    bool declare(int width) {
        if (id_.size() > kVcdLimits.max_id_length)
            return fail("identifier of $var " + excerpt(name_) + " is longer than " + std::to_string(kVcdLimits.max_id_length) +
                        " bytes");
        // A second $var with the same identifier is the same signal under another name.
        if (signals_.find(id_)) return true;
        const bool real = type_ == "real" || type_ == "realtime";
        // The lookup above has ruled out a duplicate, so full is the only refusal left. The
        // channel starts at -1 because the map needs the index the entry gets here.
        if (signals_.add(id_, {width, -1, real}) == SignalTable::Added::full)
            return fail(std::to_string(signals_.size()) + " signals (" + std::to_string(signals_.id_bytes() >> 20) +
                        " MiB of identifiers) fill the " + std::to_string(signals_.max_bytes() >> 20) +
                        " MiB jexcap gives a dump's signal table");
        const std::size_t index = signals_.size() - 1;
        signals_.at(index).first_channel = static_cast<std::int8_t>(channels_.declare(index, name_, width, real));
        return true;
    }

    // The first timestamp starts the sink, and a later one hands on the word that held until then,
    // before the changes at the new time are read. After "#0 1! #5 0!" with ! on channel 0, #5
    // passes on word 1, and the 0 waits for the next timestamp. A repeated time adds its changes
    // to the same moment.
    bool timestamp(std::string_view digits) {
        std::uint64_t t = 0;
        if (!parse_count(digits, static_cast<std::uint64_t>(kVcdLimits.max_timestamp), t))
            return fail("bad or too large timestamp " + excerpt(std::string("#") + std::string(digits.substr(0, 48))));
        const auto at = static_cast<std::int64_t>(t);
        if (!timed_) {
            sink_->start(header_.tick_us, at);
            timed_ = true;
        } else if (at < time_) {
            return fail("timestamps go backwards at " + excerpt("#" + std::string(digits.substr(0, 48))));
        } else if (at > time_) {
            sink_->hold(word_, at);
        }
        time_ = at;
        return true;
    }

    // Bits from the lowest: the last character of value is bit 0.
    void set_bits(const Signal& s, std::string_view value) {
        // With first_channel 2, width 4 and value "101", channels 2 and 4 go high and 3 and 5 low:
        // digits missing at the front read 0, as does anything but '1'. Bits that would land past
        // channel 15 are dropped. The signal must have a channel, or the shift would be negative.
        for (int bit = 0; bit < s.width && s.first_channel + bit < 16; ++bit) {
            const auto from_end = static_cast<std::size_t>(bit);
            const bool high = from_end < value.size() && value[value.size() - 1 - from_end] == '1';
            const auto mask = static_cast<std::uint16_t>(1u << (s.first_channel + bit));
            word_ = static_cast<std::uint16_t>(high ? (word_ | mask) : (word_ & ~mask));
        }
    }

    const Signal* lookup(std::string_view id) {
        const Signal* s = signals_.find(id);
        if (!s) fail("unknown identifier " + excerpt(id));
        return s;
    }

    bool vector_change(std::string_view token, char kind) {
        // Both copies are taken before next() can move the buffer. The start serves messages; the
        // last 48 digits are enough, since at most 16 bits reach channels.
        const Kept shown(token), lowest(token.substr(1), true);
        const std::string_view id = tokens_.next();
        if (id.empty()) return ended("value " + excerpt(shown.view()) + " has no identifier");
        const Signal* s = lookup(id);
        if (!s) return false;
        // A real value is read along with its identifier, which keeps the tokens in step, but
        // changes no channel.
        if (kind == 'b' && s->first_channel >= 0) set_bits(*s, lowest.view());
        return true;
    }

    bool value_change(std::string_view token) {
        // Upper-case value letters count as lower-case ones.
        const char kind = token.front() == 'B' ? 'b' : token.front() == 'R' ? 'r' : token.front() == 'X' ? 'x'
                          : token.front() == 'Z' ? 'z' : token.front();
        if (kind == 'b' || kind == 'r') return vector_change(token, kind);
        if (kind != '0' && kind != '1' && kind != 'x' && kind != 'z')
            return fail("unexpected " + excerpt(token) + " in the value changes");
        if (token.size() < 2) return fail("value " + excerpt(token) + " has no identifier");
        // A scalar's identifier is joined to its value, as in "1!", whereas a vector's is the next
        // word.
        const Signal* s = lookup(token.substr(1));
        if (!s) return false;
        if (s->first_channel >= 0) set_bits(*s, kind == '1' ? "1" : "0");
        return true;
    }

    bool changes() {
        std::string_view token;
        for (token = tokens_.next(); !token.empty(); token = tokens_.next()) {
            if (token.front() == '#') {
                if (!timestamp(token.substr(1))) return false;
            } else if (token == "$comment") {
                // The words of a comment could pass for value changes, so the whole section is
                // skipped.
                if (!skip_section("$comment")) return false;
            } else if (token.front() == '$') {
                // Only the keyword is passed over; the values inside such a section are applied
                // like others.
                continue; // $dumpvars, $dumpall, $dumpon, $dumpoff and their $end
            } else if (!value_change(token)) {
                return false;
            }
        }
        // An empty token means the end or a read error, so the error is checked before the dump
        // counts as complete.
        if (!tokens_.error().empty()) return fail(tokens_.error());
        if (!timed_) return fail("no timestamps: the dump holds no time");
        // The last word, with any changes after the last timestamp, is closed at that timestamp's
        // time.
        sink_->finish(word_, time_);
        return true;
    }

    VcdTokens tokens_;
    const VcdPrepare& prepare_;
    // Not owned; null until prepare_ has returned it.
    ChangeSink* sink_ = nullptr;
    std::vector<std::string>& notes_;
    std::string& error_;
    SignalTable signals_;
    ChannelMap channels_;
    std::string type_, width_, id_, name_;
    VcdHeader header_;
    std::int64_t time_ = 0;
    bool timed_ = false; // a timestamp has been seen
    std::uint16_t word_ = 0;
};

} // namespace

bool read_vcd(Input& input, const VcdPrepare& prepare, std::vector<std::string>& notes, std::string& error) {
    return VcdReader(input, prepare, notes, error).run();
}

bool read_vcd(Input& input, ChangeSink& sink, std::vector<std::string>& notes, std::string& error) {
    // The header is ignored, as the sink is already chosen. The temporary function outlives the
    // call, so the reader may keep a reference to it.
    return read_vcd(input, [&](const VcdHeader&, std::string&) { return &sink; }, notes, error);
}

bool read_vcd(std::string_view text, ChangeSink& sink, std::vector<std::string>& notes, std::string& error) {
    MemoryInput input(text, kInputCapacity);
    return read_vcd(input, sink, notes, error);
}

} // namespace jexcap
