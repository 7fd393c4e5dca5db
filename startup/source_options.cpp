/*
 * Turns the analyzer's command line into the function that attaches its source of samples: the
 * board when no device option is given, otherwise a device of the sigrok library. analyzer_source
 * only decides; the driver's name waits in driver_argument until the returned attach_device is
 * called and opens the device. Help, scans and bad use end the process instead of returning.
 * refuse_device_options turns the device options away in programs that need the board.
 */
#include "startup/source_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board_config.h"
#include "board/port_bus.h"
#include "board/sample_source.h"
#include "platform/sigrok/sigrok.h"
#include "startup/startup.h"

#if defined(JEXLOGIC_BOARD_HARDWARE)
#include "platform/hardware/privileges.h"
#endif

namespace jex::startup {
namespace {

constexpr const char* kUsage =
    "usage: analyzer                      the board (simulated or real)\n"
    "       analyzer --driver DRIVER[:key=value...]\n"
    "                                     a logic analyzer of sigrok's device library instead\n"
    "                                     (fx2lafw, fx2lafw:conn=1.5, demo:pattern=incremental)\n"
    "       analyzer --scan [--driver DRIVER[:key=value...]]\n"
    "                                     list the logic analyzers found\n";

struct Options {
    bool scan = false;
    bool help = false;
    // Points into argv, or stays null when no driver is named.
    const char* driver = nullptr;
};

std::string driver_argument; // for attach_device, which takes no arguments

// The 9 is the length of "--driver=", so --driver=demo matches and --drivers does not.
bool is_device_option(const char* arg) {
    return std::strcmp(arg, "--driver") == 0 || std::strncmp(arg, "--driver=", 9) == 0 || std::strcmp(arg, "--scan") == 0;
}

[[noreturn]] void bad_use(const char* program, const char* what) {
    std::fprintf(stderr, "%s: %s\n%s", program, what, kUsage);
    std::exit(2);
}

// Arguments it does not know are passed over, and the last driver named wins.
Options read_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--scan") == 0) options.scan = true;
        else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) options.help = true;
        else if (std::strncmp(arg, "--driver=", 9) == 0) options.driver = arg + 9;
        else if (std::strcmp(arg, "--driver") == 0) {
            if (i + 1 >= argc) bad_use("analyzer", "--driver needs a driver, e.g. --driver fx2lafw");
            options.driver = argv[++i];
        }
    }
    // Catches --driver= with nothing after it, where arg + 9 points at the closing null.
    if (options.driver && !*options.driver) bad_use("analyzer", "--driver needs a driver, e.g. --driver fx2lafw");
    return options;
}

// A device needs none of the rights a board install may carry: they go before anything the
// user gave is looked at further or any library is loaded.
void give_up_board_rights() {
#if defined(JEXLOGIC_BOARD_HARDWARE)
    hardware::drop_privileges();
#endif
}

[[noreturn]] void scan_and_exit(const char* argument) {
    std::vector<std::string> lines;
    std::string reason;
    sigrok::scan_devices(argument ? argument : "", lines, reason);
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    // The reason is told only when nothing was found, which also makes the exit status 1.
    if (lines.empty()) std::fprintf(stderr, "analyzer: %s\n", reason.c_str());
    std::exit(lines.empty() ? 1 : 0);
}

// In the board's place: the device, and a bus on which no port is ever touched.
void attach_device() {
    // Static, since install_sample_source is given a bare pointer and the device must outlive this
    // call.
    static std::unique_ptr<SampleSource> device;
    ports::install_bus(nullptr);
    device = sigrok::device_source(driver_argument, board_config.oscillator_mhz, board_config.channel_count);
    install_sample_source(device.get());
}

} // namespace

AttachFunction analyzer_source(int argc, char** argv) {
    bool any = false;
    // Only compares strings, so that a plain board run returns with its rights untouched; once
    // dropped, they could not be had back.
    for (int i = 1; i < argc && !any; ++i)
        any = is_device_option(argv[i]) || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
    if (!any) return attach_board;
    give_up_board_rights();
    const Options options = read_options(argc, argv);
    if (options.help) {
        std::fputs(kUsage, stdout);
        std::exit(0);
    }
    // Comes before the check for a driver, because a scan may go without one.
    if (options.scan) scan_and_exit(options.driver);
    if (!options.driver) bad_use("analyzer", "--driver needs a driver, e.g. --driver fx2lafw");
    driver_argument = options.driver;
    return attach_device;
}

void refuse_device_options(const char* program_name, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!is_device_option(argv[i])) continue;
        std::fprintf(stderr, "%s: the self-tests need the board; devices (--driver, --scan) are for the analyzer\n", program_name);
        std::exit(2);
    }
}

} // namespace jex::startup
