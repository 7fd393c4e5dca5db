// porttrap: runs a program of the hardware build with the simulated board behind its ports.
//
//   porttrap [--trace FILE] [--events FILE] [--config FILE] [--refuse] [--ioperm-limit HEX]
//            [--set-user-id-from UID] [--user UID] [--ports-list FILE] -- PROGRAM [ARG...]
//
// The board's ports and clock come from --config (default JEXLOGIC.CFG of the current
// directory; defaults without it). --trace writes every port access as the trace bus prints
// it, --events the port requests, the files opened and the rights held after start-up.
// --ports-list shows FILE to the program as /etc/jexlogic/ports (root only). The exit status is
// the program's, 124 when the ports list could not be shown, or 125 when the trap refused
// something (the reason goes to the events file, or to stderr without one).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "board/board_config.h"
#include "tools/porttrap/port_trap.h"

namespace {

using jex::porttrap::TrapOptions;

void load_config(const char* path, TrapOptions& options) {
    char buffers[4][128];
    const char* lines[4] = {nullptr, nullptr, nullptr, nullptr};
    if (std::FILE* file = std::fopen(path, "r")) {
        for (int i = 0; i < 4 && std::fgets(buffers[i], sizeof buffers[i], file); ++i) lines[i] = buffers[i];
        std::fclose(file);
    }
    jex::apply_config_lines(lines);
    options.config = jex::board_config;
    options.ports = jex::board_ports;
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: porttrap [--trace FILE] [--events FILE] [--config FILE] [--refuse] [--ioperm-limit HEX]\n"
                         "                [--set-user-id-from UID] [--user UID] [--ports-list FILE] -- PROGRAM [ARG...]\n");
    std::exit(2);
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    TrapOptions options;
    std::string trace_path, events_path, config_path = jex::kConfigFileName;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "--refuse") options.refuse_ports = true;
        else if (arg == "--trace" && has_value) trace_path = argv[++i];
        else if (arg == "--events" && has_value) events_path = argv[++i];
        else if (arg == "--config" && has_value) config_path = argv[++i];
        else if (arg == "--ioperm-limit" && has_value) options.ioperm_limit = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 16));
        else if (arg == "--set-user-id-from" && has_value) options.set_user_id_from = static_cast<uid_t>(std::atoi(argv[++i]));
        else if (arg == "--user" && has_value) options.user = static_cast<uid_t>(std::atoi(argv[++i]));
        else if (arg == "--ports-list" && has_value) options.ports_list = argv[++i];
        else usage();
    }
    if (i + 1 >= argc) usage();
    for (++i; i < argc; ++i) options.argv.push_back(argv[i]);
    load_config(config_path.c_str(), options);

    jex::porttrap::TrapReport report = jex::porttrap::run_trapped(options);
    if (!trace_path.empty() && !write_file(trace_path, jex::ports::to_string(report.trace))) return 2;
    std::string events;
    for (const auto& line : report.events) events += line + "\n";
    if (!events_path.empty() && !write_file(events_path, events)) return 2;
    if (events_path.empty() && !report.failure.empty()) std::fprintf(stderr, "porttrap: %s\n", report.failure.c_str());
    return report.status < 0 ? 2 : report.status;
}
