/*
 * Fills a PlotOptions from the arguments of the plot command, checking each value as it is met and
 * the combinations at the end. parse_plot_options() gives parse_command_options() the option names
 * and a callback to take_option(), then passes the positional words to finish(). Both steps return
 * -1 to go on or an exit status to stop, which usage() supplies after printing the message.
 * parse_channel_list() leaves its message in error instead, and take_option() adds the option's
 * name.
 */
#include "jexcap/plot/plot_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "jexcap/cli.h"
#include "jexcap/command_options.h"
#include "jexcap/messages.h"
#include "platform/plot/plot.h"

namespace jexcap {
namespace {

constexpr const char* kPlotHelp = R"(Usage: jexcap plot CAPTURE -o OUT.svg|OUT.png [OPTIONS]
Draws the samples of a capture as a picture: one row per channel, a time axis, the trigger.

  -o, --output OUT      the picture; its extension picks SVG or PNG ("-": standard output,
                        then --format is needed)
      --format svg|png  the picture's format, whatever OUT is called
      --from CLOCK      first clock drawn (default: the start of the valid range)
      --to CLOCK        last clock drawn (default: the end of the valid range)
      --channels LIST   channels from top to bottom, e.g. 0-7,10 (default 0-15)
      --width PX        width of the picture in pixels, 200 to 10000 (default 1200)
      --title TEXT      a line above the picture (default: the capture's file name)
  -P STACK              protocol decoders in sigrok-cli's syntax, e.g. uart:rx=D4:baudrate=115200;
                        their annotations as labelled boxes under the channels they decode
  -A ANNOTATIONS        decoder=class:row,... to show (default: every annotation of the stack)

Clock 0 is the trigger, buffer index 4094, as in the state listing. Every pixel column shows
every level its samples hold, so no pulse is lost at any width. The picture is written whole or
not at all. Exit status: 0 success; 1 a capture or decoder stack that cannot be read or a failed
write; 2 bad usage, clocks outside the capture's valid range included.
)";

int usage(const std::string& message) {
    report("plot: " + message);
    std::fputs("Try 'jexcap plot --help'.\n", stderr);
    return kExitUsage;
}

// Accepts a whole decimal number from low to high, both included. strtol stops at the first
// character it cannot use, so "12px" fails the test of *end. A number too large for a long shows
// only in errno, which is why errno is cleared first. value is written even when the result is
// false.
bool parse_long(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && errno == 0 && value >= low && value <= high;
}

// Walks the text one UTF-8 sequence at a time: the lead byte gives the length and each byte after
// it must have the form 10xxxxxx. For C3 A9, C3 & E0 is C0, so the length is 2, and A9 & C0 is 80,
// so the pair passes. An empty title is valid.
bool valid_title(const std::string& text) {
    if (text.size() > 200) return false;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A length of 0 marks a byte that cannot start a sequence: 80 to BF, or F8 and above.
        const std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // The length is held against the end of the text before the loop below reads text[i + k].
        if (length == 0 || (length == 1 && (c < 0x20 || c == 0x7F)) || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        // C0 and C1 would spell a value below 0x80 in two bytes; C1 81 would be another form of
        // "A".
        if (length == 2 && c < 0xC2) return false; // overlong
        i += length;
    }
    return true;
}

std::string extension_format(const std::string& name) {
    // The name must be longer than the extension, so a file called just ".svg" has none. Case
    // counts: "A.SVG" does not match.
    auto ends_with = [&](std::string_view s) { return name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0; };
    if (ends_with(".svg")) return "svg";
    if (ends_with(".png")) return "png";
    return "";
}

// One option with its value; returns an exit status to stop, -1 to go on.
int take_option(std::string_view name, const std::string& value, PlotOptions& o) {
    std::string error;
    if (name == "-o" || name == "--output") {
        o.output = value;
    } else if (name == "--format") {
        if (value != "svg" && value != "png") return usage("--format takes svg or png");
        o.format = value;
    } else if (name == "--from" || name == "--to") {
        // The has_ flag is set only once the number has passed, and it is what tells clock 0 from
        // an option not given.
        long& clock = name == "--from" ? o.from : o.to;
        if (!parse_long(value, -100000, 100000, clock)) return usage(std::string(name) + " takes a clock number, e.g. -100");
        (name == "--from" ? o.has_from : o.has_to) = true;
    } else if (name == "--channels") {
        if (!parse_channel_list(value, o.channels, error)) return usage("--channels: " + error);
    } else if (name == "--width") {
        long width = 0;
        if (!parse_long(value, jex::plot::kMinWidth, jex::plot::kMaxWidth, width))
            return usage("--width takes a number of pixels from " + std::to_string(jex::plot::kMinWidth) + " to " +
                         std::to_string(jex::plot::kMaxWidth));
        o.width = static_cast<int>(width);
    } else if (name == "--title") {
        if (!valid_title(value)) return usage("--title takes up to 200 characters of UTF-8 text without control characters");
        o.title = value;
        o.has_title = true;
    } else if (name == "-P") {
        // Repeated -P options join into one stack with commas: -P a -P b gives "a,b".
        o.stack += (o.stack.empty() ? "" : ",") + value;
    } else if (name == "-A") {
        o.annotations = value;
    } else {
        return usage("unknown option '" + std::string(name) + "'");
    }
    return -1;
}

// The same names that take_option() has branches for; a new option with a value needs an entry in
// both.
constexpr std::string_view kValued[] = {"-o", "--output", "--format", "--from", "--to", "--channels", "--width", "--title", "-P", "-A"};

int finish(PlotOptions& o, const std::vector<std::string>& positional) {
    if (positional.size() != 1) return usage("plot takes one capture file");
    o.capture = positional.front();
    if (o.output.empty()) return usage("plot needs -o OUT.svg or -o OUT.png");
    // An explicit --format wins over the extension. "-" has no extension, so without --format it
    // ends in the message below.
    if (o.format.empty()) o.format = extension_format(o.output);
    if (o.format.empty()) return usage("OUT must end in .svg or .png, or give --format");
    // Compared here only when both are given; a single end can be judged only against the
    // capture's range, once that is read.
    if (o.has_from && o.has_to && o.from > o.to) return usage("--from is after --to");
    if (!o.annotations.empty() && o.stack.empty()) return usage("-A needs -P STACK");
    return -1;
}

} // namespace

// For "0-2,10" the first comma is at 3, so the item "0-2" adds 0, 1 and 2 and at becomes 4. The
// item "10" then runs to the end at 6, adds 10, and at becomes 7, which ends the loop. On false,
// channels may hold what came before the bad item.
bool parse_channel_list(const std::string& text, std::vector<int>& channels, std::string& error) {
    channels.clear();
    bool seen[16] = {};
    std::size_t at = 0;
    // With <= a trailing comma or an empty text still yields one empty item, which is refused.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        // The search starts at 1 so that a leading minus stays with its number: "-3" fails as a
        // value below 0 instead of being split.
        const std::size_t dash = item.find('-', 1);
        long low = 0, high = 0;
        // A single number is parsed into both low and high, so the loop below treats it as a range
        // of one.
        const bool ok = dash == std::string::npos ? parse_long(item, 0, 15, low) && parse_long(item, 0, 15, high)
                                                  : parse_long(item.substr(0, dash), 0, 15, low) &&
                                                        parse_long(item.substr(dash + 1), 0, 15, high);
        if (!ok || low > high) {
            error = item.empty() ? "an empty item in '" + text + "'" : "'" + item + "' is not a channel 0 to 15 or a range like 0-7";
            return false;
        }
        for (long c = low; c <= high; ++c) {
            if (seen[c]) {
                error = "channel " + std::to_string(c) + " is listed twice";
                return false;
            }
            seen[c] = true;
            channels.push_back(static_cast<int>(c));
        }
        at = comma + 1;
    }
    return true;
}

int parse_plot_options(int argc, char** argv, PlotOptions& o) {
    const CommandOptions command{kPlotHelp,
                                 {std::begin(kValued), std::end(kValued)},
                                 {},
                                 [&o](std::string_view name, const std::string& value) { return take_option(name, value, o); },
                                 usage};
    std::vector<std::string> positional;
    if (int status = parse_command_options(argc, argv, command, positional); status >= 0) return status;
    return finish(o, positional);
}

} // namespace jexcap
