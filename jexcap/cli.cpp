/*
 * Turns the command line into one call of a command and returns its exit status. run hands plot
 * and capture the arguments after their name untouched; for the rest, parse collects operands and
 * options into one Arguments, and dispatch checks what the command needs before calling it. Those
 * commands therefore accept options on either side of their name. Parsing steps return -1 to go
 * on, while a status of 0 or more ends the run, so a new exit path must return a non-negative
 * value.
 */
#include "jexcap/cli.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "jexcap/capture/capture_command.h"
#include "jexcap/channel_names_option.h"
#include "jexcap/decode/decode_command.h"
#include "jexcap/export/export_command.h"
#include "jexcap/import/import_command.h"
#include "jexcap/info.h"
#include "jexcap/messages.h"
#include "jexcap/plot/plot_command.h"

namespace jexcap {
namespace {

// Printed with fputs, not printf, so the %d in the capture entry reaches the user as written.
// Ranges and defaults quoted here repeat what the parsing code implements, so the two must change
// together.
constexpr const char* kHelp = R"(Usage: jexcap COMMAND [OPTIONS]
Converts the analyzer's capture files to and from formats other tools read, and takes
captures from the command line.

Commands:
  capture -o OUT [OPTIONS]      acquire on the board or a device (--driver) and write the
                                capture as .cap, .sr, .vcd or .csv (see 'jexcap capture --help')
      --trigger PATTERN         "1X0X XXXX", D7 first; --trigger-clocks 1|2
      --clock CODE|RATE         7..3, 1 (external), or a rate such as 5MHz
      --count N --timeout S     N captures (OUT holds %d); give up after S seconds (exit 3)
  info FILE                     print the capture's settings, one "key: value" a line
  export FILE -o OUT [OPTIONS]  write the samples of a capture as VCD, CSV or a session file
      --format vcd|csv|sr       output format (default: from OUT's extension, else vcd);
                                sr is a session file that sigrok tools and PulseView open
      --all                     all 8192 samples (default: the valid range)
      --channels 8|16           channels written (default 16)
      --names FILE              channel names as signal and probe names (default:
                                JEXLOGIC.NAM of the current directory, where there is one)
  import IN -o FILE [--period US] [--trigger TIME] [--names FILE]
                                bring a VCD, a session file (.sr) or a CSV of ours into a
                                capture file; the format is told by the content; IN "-" is
                                standard input (VCD and CSV); a file jexcap exported comes
                                back as the same capture without --period and --trigger
      --period US               sample every US microseconds; needed for a VCD that does
                                not name its rate; a session is sampled at its own rate
                                unless given
      --trigger TIME            the time, in microseconds on the input's time axis, of buffer
                                index 4094 (clock 0). Default: the input's first time plus
                                4094 periods, so its start lands on buffer index 0.
                                The valid range is the samples inside the input's time span.
                                A CSV's rows keep their clock numbers (no --trigger); its
                                period is the time column's unless --period is given.
      --names FILE              write the names of the signals the channels got to FILE,
                                as the analyzer reads them from JEXLOGIC.NAM
  plot FILE -o OUT.svg|OUT.png  draw the capture as a picture (see 'jexcap plot --help')
      --from CLOCK --to CLOCK   the clocks drawn (default: the valid range)
      --channels LIST           e.g. 0-7,10 (default 0-15)
      --width PX --title TEXT   picture width (default 1200) and title line
      -P STACK [-A ANNOTATIONS] decoder annotations as boxes under their channels
  decode FILE -P STACK [-A ANNOTATIONS] [--samples]
                                print the protocol annotations of the valid range, one a line,
                                as sigrok-cli -P STACK -A ANNOTATIONS prints them
      -P STACK                  decoders in sigrok-cli's syntax, channels D0..D15:
                                uart:rx=D4:baudrate=115200; stack with commas or more -P
      -A ANNOTATIONS            decoder=class:row,... to show (default: all)
      --samples                 start each line with the clock number and time (us)

Options:
  -o, --output OUT              output file; "-" is standard output
  -h, --help                    show this help and exit
      --version                 show the version and exit

Outputs are written to a temporary file and renamed into place: a failed run leaves no
partial file. Work that takes more than a second shows its progress on a terminal.
Exit status: 0 success, 1 bad input or a failed write (capture: a board or device error),
2 bad usage, 3 (capture) no trigger within --timeout.
)";

// Options of info, export, import and decode share this one record. A repeated option overwrites
// the earlier value, except -P and -A, which add to it.
struct Arguments {
    std::vector<std::string> positional;
    std::string output, format;
    bool all = false;
    int channels = 16;
    double period_us = 0.0;
    // Separate flags are needed because 0 is a valid trigger time and so cannot stand for "not
    // given".
    bool has_period = false, has_trigger = false;
    double trigger_us = 0.0;
    std::string stack, annotations;
    bool samples = false;
    std::string names; // --names
};

// Returns the status as well as printing, so a caller can end the run with one return statement.
int usage(const std::string& message) {
    report(message);
    std::fputs("Try 'jexcap --help'.\n", stderr);
    return kExitUsage;
}

// Accepts text only when strtod consumes it to the end: "2.5" passes, "2.5us" stops at the u and
// fails. Empty text needs its own test, since strtod then leaves end on the terminating zero, as
// after a full match. isfinite refuses "inf", "nan" and overflowing input such as 1e999. value is
// written even on failure.
bool parse_number(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value);
}

// The option's value: "--opt=value" or the next argument.
bool option_value(std::string_view arg, std::string_view name, int& i, int argc, char** argv, std::string& value) {
    // The '=' must come right after the name, so "--format=csv" yields "csv" while "--formats"
    // does not match --format. The size test comes first because it makes the index into arg
    // valid. "--names=" matches with an empty value.
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
        value = std::string(arg.substr(name.size() + 1));
        return true;
    }
    if (arg != name) return false;
    if (i + 1 >= argc) {
        value = "\x01"; // marks a missing value
        return true;
    }
    // The next argument is taken even if it starts with '-', so "--trigger -5" works and "-o -"
    // names standard output. Advancing i, the loop counter of parse, keeps the value from being
    // read again as an operand.
    value = argv[++i];
    return true;
}

// Returns an exit status when parsing ends the run (help, version, bad usage), else -1.
int parse_option(std::string_view arg, int& i, int argc, char** argv, Arguments& a) {
    std::string value;
    // Needed where nearly any text could be a legal value. --format, --channels, --period and
    // --trigger skip it, because the marker fails their own value checks and gets the same usage
    // message.
    auto missing = [&] { return value == "\x01"; };
    if (option_value(arg, "-o", i, argc, argv, value) || option_value(arg, "--output", i, argc, argv, value)) {
        if (missing()) return usage(std::string(arg) + " needs a file name");
        a.output = value;
    } else if (option_value(arg, "--format", i, argc, argv, value)) {
        if (value != "vcd" && value != "csv" && value != "sr") return usage("--format takes vcd, csv or sr");
        a.format = value;
    } else if (option_value(arg, "--channels", i, argc, argv, value)) {
        if (value != "8" && value != "16") return usage("--channels takes 8 or 16");
        a.channels = value == "8" ? 8 : 16;
    } else if (option_value(arg, "--period", i, argc, argv, value)) {
        if (!parse_number(value, a.period_us) || !(a.period_us >= 1e-6 && a.period_us <= 1e9))
            return usage("--period takes a time in microseconds between 1e-6 and 1e9");
        a.has_period = true;
    } else if (option_value(arg, "--trigger", i, argc, argv, value)) {
        if (!parse_number(value, a.trigger_us)) return usage("--trigger takes a time in microseconds");
        a.has_trigger = true;
    } else if (option_value(arg, "-P", i, argc, argv, value)) {
        if (missing()) return usage("-P needs a decoder stack");
        // Several -P options build one comma-separated stack in the order given: "-P a -P b,c"
        // becomes "a,b,c".
        a.stack += (a.stack.empty() ? "" : ",") + value;
    } else if (option_value(arg, "-A", i, argc, argv, value)) {
        if (missing()) return usage("-A needs annotations");
        a.annotations += (a.annotations.empty() ? "" : ",") + value;
    } else if (option_value(arg, "--names", i, argc, argv, value)) {
        // An empty name is refused because an empty string already means that the option was not
        // given.
        if (missing() || value.empty()) return usage("--names needs a file name");
        a.names = value;
    } else if (arg == "--samples") {
        a.samples = true;
    } else if (arg == "--all") {
        a.all = true;
    } else {
        return usage("unknown option '" + std::string(arg) + "'");
    }
    return -1;
}

// Goes left to right and stops at the first argument that ends the run, so --help after a bad
// option is not reached, and --help before one prints the help with status 0. Returns -1 once the
// arguments are used up.
int parse(int argc, char** argv, Arguments& a) {
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // A lone "-" is shorter than two characters and so counts as an operand, which lets import
        // take it as standard input. After "--" everything is an operand, including names that
        // start with '-'.
        if (options_end || arg.size() < 2 || arg.front() != '-') {
            a.positional.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kHelp, stdout);
            return kExitOk;
        } else if (arg == "--version") {
            std::printf("jexcap " JEXCAP_VERSION "\n");
            return kExitOk;
        } else if (int status = parse_option(arg, i, argc, argv, a); status >= 0) {
            return status;
        }
    }
    return -1;
}

// The comparison is case-sensitive and looks at the end of the name only: "a.sr" gives sr, while
// "a.SR", "-" and names without an extension fall through to vcd.
std::string format_from_name(const std::string& name) {
    auto ends_with = [&](std::string_view suffix) {
        return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (ends_with(".csv")) return "csv";
    if (ends_with(".sr")) return "sr";
    return "vcd";
}

int dispatch(const Arguments& a) {
    const std::string& command = a.positional.front();
    const std::size_t operands = a.positional.size() - 1;
    if (!a.names.empty() && command != "export" && command != "import") return usage("--names is for export and import");
    // Must come before the command runs, as the path reaches its readers through names_file() and
    // not as a parameter.
    set_names_file(a.names);
    if (command == "info") {
        if (operands != 1) return usage("info takes one capture file");
        return run_info(a.positional[1]);
    }
    if (command == "export") {
        if (operands != 1) return usage("export takes one capture file");
        if (a.output.empty()) return usage("export needs -o OUT");
        const std::string format = a.format.empty() ? format_from_name(a.output) : a.format;
        return run_export(a.positional[1], a.output, format, a.all, a.channels);
    }
    if (command == "import") {
        if (operands != 1) return usage("import takes one input file (or - for standard input)");
        if (a.output.empty()) return usage("import needs -o FILE");
        return run_import(a.positional[1], a.output, {a.has_period, a.period_us, a.has_trigger, a.trigger_us});
    }
    if (command == "decode") {
        if (operands != 1) return usage("decode takes one capture file");
        if (a.stack.empty()) return usage("decode needs -P STACK");
        return run_decode(a.positional[1], a.stack, a.annotations, a.channels, a.samples);
    }
    return usage("unknown command '" + command + "'");
}

} // namespace

int run(int argc, char** argv) {
    // plot and capture have options of their own.
    if (argc >= 2 && std::string_view(argv[1]) == "plot") return run_plot(argc - 2, argv + 2);
    // The two names are recognised only as the first argument: "jexcap --all plot" goes through
    // parse instead and ends in dispatch as an unknown command. argc - 2 and argv + 2 drop the
    // program and command names.
    if (argc >= 2 && std::string_view(argv[1]) == "capture") return run_capture(argc - 2, argv + 2);
    Arguments arguments;
    if (int status = parse(argc, argv, arguments); status >= 0) return status;
    if (arguments.positional.empty()) return usage("no command given");
    return dispatch(arguments);
}

} // namespace jexcap
