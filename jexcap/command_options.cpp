/*
 * Walks a command's arguments once, from index 0, so the caller passes them without the program
 * and command names. Operands are collected in order, while each known option goes to the
 * command's take callback, whose status of 0 or more stops the loop at once.
 */
#include "jexcap/command_options.h"

#include <algorithm>

#include "jexcap/cli.h"

namespace jexcap {
namespace {

bool listed(const std::vector<std::string_view>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

int parse_command_options(int argc, char** argv, const CommandOptions& command, std::vector<std::string>& operands) {
    bool options_end = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options_end || arg.size() < 2 || arg.front() != '-') {
            operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            std::fputs(command.help, stdout);
            return kExitOk;
        }
        int status = -1;
        const std::size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        // Flags are compared with the whole argument, so "--flag=x" is no match and ends as an
        // unknown option, unless that name is also listed as valued.
        if (listed(command.flags, arg)) {
            status = command.take(arg, "");
        } else if (!listed(command.valued, name)) {
            return command.usage("unknown option '" + std::string(arg) + "'");
        } else if (eq != std::string_view::npos) {
            status = command.take(name, std::string(arg.substr(eq + 1)));
        } else if (i + 1 < argc) {
            // A following argument is consumed as the value even when it starts with '-'.
            status = command.take(name, argv[++i]);
        } else {
            return command.usage(std::string(name) + " needs a value");
        }
        if (status >= 0) return status;
    }
    return -1;
}

} // namespace jexcap
