/*
 * Puts the rows of a CSV back at their buffer indices in one pass. CsvReader takes lines from the
 * input, checks each row against the one before, stores its word at clock plus kTriggerIndex and
 * fills gaps on the way. Only the first and last rows are remembered; at the end they give the
 * valid range and, with a time column, the sample period. Settings found in comment lines are
 * collected as text for the caller to interpret.
 */
#include "jexcap/import/csv_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "jexcap/export/capture_note.h"
#include "jexcap/messages.h"

namespace jexcap {
namespace {

// Also bounds the buffering: once more than this many bytes are held without a line end, no more
// are read and the line is refused.
constexpr std::size_t kMaxLine = 256;

// The next line without its end (\n or \r\n), valid until the next call; false at the end.
bool next_line(Input& input, std::string_view& line, std::string& error) {
    for (;;) {
        const std::string_view data = input.data();
        std::size_t end = data.find('\n');
        if (end == std::string_view::npos) {
            if (data.size() <= kMaxLine && input.refill()) continue;
            // A read failure sets error, while the plain end of input returns false and leaves it
            // alone. The caller tells them apart by whether error is empty, so it must be empty on
            // entry.
            if (input.failed()) return error = input.error(), false;
            if (data.empty()) return false;
            end = data.size(); // the last line, without a line end
        }
        if (end > kMaxLine) return error = "a line longer than " + std::to_string(kMaxLine) + " bytes", false;
        line = data.substr(0, end);
        // A last line without a line end has no extra byte to consume, hence the min.
        input.consume(std::min(end + 1, data.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }
}

// Splits a row into its fields; false when the count is not the header's.
bool split(std::string_view line, std::string_view* fields, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t comma = line.find(',');
        // A comma must be missing at the last field and nowhere else. With count 4, three fields
        // fail at the third and five fail at the fourth.
        if ((comma == std::string_view::npos) != (i + 1 == count)) return false;
        fields[i] = line.substr(0, comma);
        line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    }
    return true;
}

bool parse_int(std::string_view text, long& value) {
    // strtol needs a terminating zero, which a view into the input does not have. The end check
    // refuses trailing text such as "12x", and errno catches numbers too large for a long.
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    value = std::strtol(copy.c_str(), &end, 10);
    return !copy.empty() && *end == '\0' && errno == 0;
}

bool parse_real(std::string_view text, double& value) {
    std::string copy(text);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    // strtod also accepts "inf" and "nan" and turns overflow into infinity; none of these can be a
    // time.
    return !copy.empty() && *end == '\0' && std::isfinite(value);
}

bool parse_hex(std::string_view text, std::uint16_t& value) {
    // At most 4 digits, so the value fits 16 bits; the two digits of an 8-channel row give a word
    // with a zero high byte.
    if (text.empty() || text.size() > 4) return false;
    unsigned v = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return false;
        v = v * 16 + static_cast<unsigned>(digit);
    }
    value = static_cast<std::uint16_t>(v);
    return true;
}

// The period whose rate has the fewest digits among those the column allows (period plus or
// minus slack): a 24 MHz capture's column tells 0.0416667 or so, and 24 MHz is meant.
double roundest_period(double period, double slack) {
    if (!(period > 0.0) || !std::isfinite(period)) return 0.0;
    // The floor of period * 1e-9 keeps the divisor above zero when the slack is as large as the
    // period.
    const double fastest = 1.0 / std::max(period - slack, period * 1e-9), slowest = 1.0 / (period + slack);
    const double rate = 1.0 / period;
    // A period of 0.042 with slack 0.001 allows rates from 23.26 to 24.39 MHz. One digit gives 20,
    // which is too low; two give 24, which fits, so the result is 1/24 us.
    for (int digits = 1; digits <= 15; ++digits) {
        char text[40];
        std::snprintf(text, sizeof text, "%.*g", digits, rate);
        const double candidate = std::strtod(text, nullptr);
        if (candidate >= slowest && candidate <= fastest) return 1.0 / candidate;
    }
    return period;
}

struct Row {
    long clock;
    double time_us;
    std::uint16_t word;
};

class CsvReader {
public:
    CsvReader(Input& input, CaptureImage& image, CsvCapture& found, std::string& error)
        : input_(input), image_(image), found_(found), error_(error) {}

    bool run() {
        std::string_view line;
        if (!next_line(input_, line, error_)) return fail(error_.empty() ? "empty: no CSV header" : error_);
        if (line == "clock,time_us,hex,binary")
            found_.timed = true;
        else if (line != "clock,hex,binary")
            return fail("not a CSV of samples: the header is " + excerpt(line) + ", not clock,time_us,hex,binary");
        // Starts from a fresh image, so that nothing from an earlier use remains outside the rows.
        image_ = CaptureImage{};
        for (line_ = 2; next_line(input_, line, error_); ++line_) {
            if (!line.empty() && line.front() == ';') {
                comment(line.substr(1));
            } else if (!line.empty() && !row(line)) {
                return fail("line " + std::to_string(line_) + ": " + error_);
            }
        }
        // The loop also ends on a read failure or an overlong line; without this check the rows so
        // far would pass as the whole file.
        if (!error_.empty()) return fail("line " + std::to_string(line_) + ": " + error_);
        if (rows_ == 0) return fail("the CSV holds no samples");
        finish();
        return true;
    }

private:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    void comment(std::string_view text) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos || text.substr(start, kNoteTag.size()) != kNoteTag) return;
        text.remove_prefix(start + kNoteTag.size());
        // The tag must be a whole word: a longer word that merely begins with it is an ordinary
        // comment. The words of several lines are joined with spaces into one note.
        if (!text.empty() && text.front() != ' ') return;
        if (found_.capture_note.size() < (1u << 20)) found_.capture_note.append(text).push_back(' ');
    }

    bool row(std::string_view line) {
        std::string_view f[4];
        const std::size_t count = found_.timed ? 4 : 3;
        // The word is the last column but one in both layouts; the binary column after it is not
        // read.
        Row r{};
        if (!split(line, f, count) || !parse_int(f[0], r.clock) || (found_.timed && !parse_real(f[1], r.time_us)) ||
            !parse_hex(f[count - 2], r.word))
            return fail("malformed row " + excerpt(line));
        // These limits map to indices 0 and 8191, the ends of the buffer, and must be checked
        // before any sample is stored.
        if (r.clock < -kTriggerIndex || r.clock > 8191 - kTriggerIndex)
            return fail("clock " + std::to_string(r.clock) + " is outside a capture's -4094..4097");
        if (rows_ > 0 && r.clock <= last_.clock)
            return fail("clock " + std::to_string(r.clock) + " does not follow clock " + std::to_string(last_.clock));
        // Clock 3 followed by clock 7 gives clocks 4, 5 and 6 the word of clock 3. For the first
        // row the loop does not run.
        for (long c = rows_ > 0 ? last_.clock + 1 : r.clock; c < r.clock; ++c)
            image_.samples[static_cast<std::size_t>(c + kTriggerIndex)] = last_.word;
        image_.samples[static_cast<std::size_t>(r.clock + kTriggerIndex)] = r.word;
        if (rows_++ == 0) first_ = r;
        last_ = r;
        return true;
    }

    void finish() {
        image_.first_valid = static_cast<std::int16_t>(first_.clock + kTriggerIndex);
        image_.last_valid = static_cast<std::int16_t>(last_.clock + kTriggerIndex);
        if (!found_.timed) return;
        // The column has three decimals: each time is within half a nanosecond.
        double span = 0.0, clocks = 0.0;
        // The longest span is used because rounding matters less over more clocks. A single row
        // still tells the period if its clock is not 0, since clock 0 is at time 0; a single row
        // at clock 0 tells nothing.
        if (last_.clock != first_.clock) {
            span = last_.time_us - first_.time_us, clocks = static_cast<double>(last_.clock - first_.clock);
        } else if (first_.clock != 0) {
            span = first_.time_us, clocks = static_cast<double>(first_.clock);
        }
        // Two times, each off by up to 0.0005 us, put the span off by up to 0.001, shared among
        // the clocks. fabs is for a single row before the trigger, whose clock is negative.
        found_.period_us = clocks != 0.0 ? roundest_period(span / clocks, 0.001 / std::fabs(clocks)) : 0.0;
    }

    Input& input_;
    CaptureImage& image_;
    CsvCapture& found_;
    std::string& error_;
    std::size_t line_ = 1, rows_ = 0;
    Row first_{}, last_{};
};

} // namespace

bool read_csv(Input& input, CaptureImage& image, CsvCapture& found, std::string& error) {
    return CsvReader(input, image, found, error).run();
}

bool read_csv(std::string_view text, CaptureImage& image, CsvCapture& found, std::string& error) {
    MemoryInput input(text);
    return read_csv(input, image, found, error);
}

} // namespace jexcap
