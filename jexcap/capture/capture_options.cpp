/*
 * Turns the command line into a CaptureOptions that the capture can use without further checks of
 * its texts. Options are taken one at a time, each value checked as it arrives, and finish then
 * settles what depends on several of them: the format, the run number in the name and the
 * combinations a capture file refuses. Throughout, -1 means go on and a status of 0 or more means
 * stop with it. The name is checked here once and expanded later by output_name for each run, so
 * the two functions must accept the same forms.
 */
#include "jexcap/capture/capture_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "jexcap/cli.h"
#include "jexcap/command_options.h"
#include "jexcap/messages.h"

namespace jexcap {
namespace {

constexpr const char* kCaptureHelp = R"(Usage: jexcap capture -o OUT [OPTIONS]
Takes captures as F4 in the analyzer takes them, on the board (the simulated board unless
jexlogic was built for a real one) or on a logic analyzer of sigrok's device library, and
writes each to a file.

  -o, --output OUT        the file; its extension picks the format: .cap (a capture file
                          of the analyzer), .sr, .vcd or .csv ("-": standard output, then
                          --format is needed). With --count, OUT holds %d (or %03d): the
                          run number, from 1 ("%%" is a percent sign)
      --format cap|sr|vcd|csv
                          the format, whatever OUT is called
      --trigger PATTERN   8 characters of 0, 1 or X, D7 first, a space allowed, as the
                          analyzer shows it: "1X0X XXXX" (default "XXXX XXXX": the first
                          clock after the warm-up)
      --trigger-clocks 1|2
                          clocks the trigger must hold for (default 1)
      --clock CODE|RATE   7, 6, 5, 4, 3 (oscillator / 2, 4, 8, 16, 32), 1 or ext (the
                          external clock), or a rate such as 5MHz or 250kHz: on the board
                          the fastest clock at or below it; on a device the device's rate
                          at or below it (default 7)
      --driver DRIVER[:key=value...]
                          a logic analyzer instead of the board, as analyzer --driver takes it
                          (fx2lafw, demo:pattern=incremental)
      --count N           N captures, one after the other (default 1)
      --timeout S         give up on an acquisition that has not ended S seconds after it
                          was armed: exit 3, nothing written for it (default: no limit)
      --channels 8|16     channels an .sr, .vcd or .csv holds (default: the source's)
      --all               all 8192 samples in an .sr, .vcd or .csv (default: the valid range)
      --names FILE        channel names for an .sr or .vcd, as the analyzer reads them
                          (default: JEXLOGIC.NAM of the current directory, where there is one)

JEXLOGIC.CFG in the current directory gives the oscillator, the channels and the ports, as it
does for the analyzer. On a terminal the acquisition's state shows on stderr. Each file is
written whole or not at all.
Exit status: 0 captured; 1 a board or device error, or a failed write; 2 bad usage;
3 no trigger within --timeout.
)";

// The whole text must be the number: "12x" stops at the x and is refused. Empty text would pass
// that test, so it is tested by itself. errno is cleared first because strtol reports an overflow
// through it and does not reset it. The value is overwritten even when the result is false.
bool parse_long(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && errno == 0 && value >= low && value <= high;
}

// strtod also reads "inf" and "nan", and gives infinity for "1e999"; the finite test refuses them.
// Zero is refused because a stored 0 means no limit.
bool parse_seconds(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value) && value > 0.0 && value <= 1e7;
}

// The cast to unsigned char is needed: tolower is undefined for the negative values a plain char
// can hold.
std::string lower(std::string_view text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The text must be longer than the suffix, so a file called just ".cap" has no extension here.
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The format an output name's extension names, or empty.
std::string extension_format(const std::string& name) {
    // Lowered first, so OUT.VCD gives vcd. The dot is part of the comparison: "mycap" names no
    // format.
    const std::string l = lower(name);
    for (const char* format : {"cap", "sr", "vcd", "csv"})
        if (ends_with(l, std::string(".") + format)) return format;
    return "";
}

// A unit in lower case and the factor that turns a number in it into hertz.
struct Unit {
    const char* name;
    double hz;
};
// Compared whole with the lowered text, so the order does not matter and "m" is mega, as in 1.5M =
// 1500000 Hz.
constexpr Unit kUnits[] = {{"ghz", 1e9}, {"mhz", 1e6}, {"khz", 1e3}, {"hz", 1.0}, {"g", 1e9}, {"m", 1e6}, {"k", 1e3}};

// One option with its value; returns an exit status to stop, -1 to go on.
int take_option(std::string_view name, const std::string& value, CaptureOptions& o) {
    std::string error;
    if (name == "-o" || name == "--output") {
        o.output = value;
    } else if (name == "--format") {
        if (value != "cap" && value != "sr" && value != "vcd" && value != "csv") return capture_usage("--format takes cap, sr, vcd or csv");
        o.format = value;
    } else if (name == "--trigger") {
        // The pattern and mask are written together or not at all, so a refused text leaves the
        // earlier trigger in place.
        if (!parse_trigger_text(value, o.pattern, o.mask))
            return capture_usage("--trigger takes 8 characters of 0, 1 or X, D7 first, e.g. \"1X0X XXXX\"");
    } else if (name == "--trigger-clocks") {
        if (value != "1" && value != "2") return capture_usage("--trigger-clocks takes 1 or 2");
        o.trigger_clocks = value == "1" ? 1 : 2;
    } else if (name == "--clock") {
        if (!parse_clock_choice(value, o.clock, error)) return capture_usage("--clock " + value + ": " + error);
    } else if (name == "--driver") {
        if (value.empty()) return capture_usage("--driver needs a driver, e.g. --driver fx2lafw");
        o.driver = value;
    } else if (name == "--count") {
        if (!parse_long(value, 1, 1000000, o.count)) return capture_usage("--count takes a number from 1 to 1000000");
    } else if (name == "--timeout") {
        if (!parse_seconds(value, o.timeout_s)) return capture_usage("--timeout takes a number of seconds above 0, e.g. 2.5");
    } else if (name == "--names") {
        if (value.empty()) return capture_usage("--names needs a file name");
        o.names = value;
    } else if (name == "--all") {
        o.all = true;
    } else if (name == "--channels") {
        if (value != "8" && value != "16") return capture_usage("--channels takes 8 or 16");
        o.channels = value == "8" ? 8 : 16;
    } else {
        return capture_usage("unknown option '" + std::string(name) + "'");
    }
    return -1;
}

// The options that take a value. Each needs its branch in take_option; --all takes none and is
// handed over separately as a flag.
constexpr std::string_view kValued[] = {"-o",      "--output", "--format", "--trigger", "--trigger-clocks",
                                        "--clock", "--driver", "--count",  "--timeout", "--channels", "--names"};

// Runs after the last option is read, so the order of options on the command line makes no
// difference to these checks.
int finish(CaptureOptions& o, const std::vector<std::string>& positional) {
    if (!positional.empty()) return capture_usage("unexpected argument '" + positional.front() + "'");
    if (o.output.empty()) return capture_usage("capture needs -o OUT");
    bool numbered = false;
    std::string error;
    if (!check_output_name(o.output, numbered, error)) return capture_usage("-o " + o.output + ": " + error);
    // Without the number every run would get the same name and replace the file of the run before.
    if (o.count > 1 && !numbered) return capture_usage("--count " + std::to_string(o.count) + " needs %d in OUT for the run number");
    // An explicit --format wins over the extension. "-" has no extension, so standard output gets
    // past the next test with --format alone.
    if (o.format.empty()) o.format = extension_format(o.output);
    if (o.format.empty()) return capture_usage("OUT must end in .cap, .sr, .vcd or .csv, or give --format");
    // Tested once the format is settled, since the extension may have been what chose cap.
    if (o.format == "cap" && (o.channels != 0 || o.all || !o.names.empty()))
        return capture_usage("a capture file always holds every channel and sample, and no names");
    return -1;
}

} // namespace

int capture_usage(const std::string& message) {
    report("capture: " + message);
    std::fputs("Try 'jexcap capture --help'.\n", stderr);
    return kExitUsage;
}

// "1X0X XXXX" gives pattern 0xDF and mask 0x5F: the 1 sets 0x80 in the pattern, the 0 sets
// nothing, and the six X set 0x40, 0x10 and 0x0F in both. The results are built in locals and
// stored at the end, so a refused text changes neither output.
bool parse_trigger_text(const std::string& text, std::uint16_t& pattern, std::uint16_t& mask) {
    std::uint16_t p = 0, m = 0;
    int bits = 0;
    for (char c : text) {
        if (c == ' ') continue;
        // Counted before the shift: the first character gives 8 - 1 = 7, the bit of D7, and the
        // eighth gives bit 0. A ninth would make the shift negative, so it is refused here.
        if (++bits > 8) return false;
        const auto bit = static_cast<std::uint16_t>(1u << (8 - bits));
        if (c == 'X' || c == 'x') {
            p |= bit;
            m |= bit;
        } else if (c == '1') {
            p |= bit;
        } else if (c != '0') {
            return false;
        }
    }
    // Fewer than eight characters are refused too, rather than filled up with a default.
    if (bits != 8) return false;
    pattern = p;
    mask = m;
    return true;
}

// A number without a unit is a clock code and one with a unit is a rate: "5" is code 5, "5m" is 5
// MHz. The choice is written on success alone, the error on failure.
bool parse_clock_choice(const std::string& text, ClockChoice& choice, std::string& error) {
    const std::string l = lower(text);
    if (l == "ext" || l == "external") {
        choice = {1, 0.0};
        return true;
    }
    char* end = nullptr;
    const double number = std::strtod(l.c_str(), &end);
    // Points into l, which must live as long as unit is used. For "250 khz" it starts as " khz"
    // and the loop drops the space.
    std::string_view unit(end);
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    if (end == l.c_str() || !std::isfinite(number)) {
        error = "give a clock code (7..3, 1 or ext) or a rate such as 5MHz";
        return false;
    }
    if (unit.empty()) {
        // The code must be whole and one the clock has: 5.5, 0, 2 and 8 are refused. The range
        // test also makes the cast to 16 bits below fit.
        const bool code = number == std::floor(number) && (number == 1 || (number >= 3 && number <= 7));
        if (code) choice = {static_cast<std::int16_t>(number), 0.0};
        else error = "a clock code is 7, 6, 5, 4, 3 or 1; a rate needs its unit, e.g. 5MHz";
        return code;
    }
    for (const Unit& u : kUnits) {
        if (unit != u.name) continue;
        const double hz = number * u.hz;
        // Refuses zero, negative rates and a product that overflowed to infinity. The lower limit
        // matters to board_clock_code, which takes a rate of 0 as the sign that a code was given.
        if (!(hz >= 1.0 && hz <= 1e12)) {
            error = "a rate from 1 Hz to 1 THz";
            return false;
        }
        choice = {0, hz};
        return true;
    }
    error = "unknown unit '" + std::string(unit) + "' (Hz, kHz, MHz or GHz)";
    return false;
}

// Walks the name with i on a percent sign and j on what follows it; after an accepted form i is
// set to its last character, so the second sign of "%%" does not start a form of its own.
bool check_output_name(const std::string& name, bool& numbered, std::string& error) {
    numbered = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') continue;
        std::size_t j = i + 1;
        if (j < name.size() && name[j] == '%') {
            i = j;
            continue;
        }
        // Steps over the zero and the width so that j stands on the d: "%03d" passes. "%0d" and
        // "%3d" do not match here and fail the next test.
        if (j < name.size() && name[j] == '0' && j + 1 < name.size() && name[j + 1] >= '1' && name[j + 1] <= '9') j += 2;
        if (j >= name.size() || name[j] != 'd') {
            error = "a % is either %d (or %03d), the run number, or %% for a percent sign";
            return false;
        }
        if (numbered) {
            error = "the run number (%d) may come once";
            return false;
        }
        numbered = true;
        i = j;
    }
    return true;
}

// "run%03d.cap" with n = 7 gives "run007.cap", and "50%%.cap" gives "50%.cap". The characters
// after a percent sign are read without a length test, which holds because check_output_name
// refused a name that breaks off there.
std::string output_name(const std::string& name, long n) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            out += name[i];
            continue;
        }
        if (name[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Width 0 prints the number without padding. A number longer than its width is printed
        // whole: 1000 under %03d stays 1000.
        int width = 0;
        if (name[i + 1] == '0') {
            width = name[i + 2] - '0';
            // Leaves i on the width digit, as a plain %d leaves it on the percent sign, so the one
            // step after the number reaches the d in both cases.
            i += 2;
        }
        char number[32];
        std::snprintf(number, sizeof number, "%0*ld", width, n);
        out += number;
        ++i; // the d
    }
    return out;
}

int parse_capture_options(int argc, char** argv, CaptureOptions& o) {
    // The handler holds o by reference and fills it while parse_command_options runs, so finish
    // sees the complete options.
    const CommandOptions command{kCaptureHelp,
                                 {std::begin(kValued), std::end(kValued)},
                                 {"--all"},
                                 [&o](std::string_view name, const std::string& value) { return take_option(name, value, o); },
                                 capture_usage};
    std::vector<std::string> operands;
    if (int status = parse_command_options(argc, argv, command, operands); status >= 0) return status;
    return finish(o, operands);
}

} // namespace jexcap
