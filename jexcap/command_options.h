#pragma once
// The argument loop of a command with options of its own (plot, capture): operands, "--",
// -h and --help, flags, and options with a value as "--name value" or "--name=value".
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace jexcap {

struct CommandOptions {
    const char* help;                                // printed for -h and --help
    std::vector<std::string_view> valued;            // the options that take a value
    std::vector<std::string_view> flags;             // the options without one
    // One option: its value ("" for a flag). Returns an exit status to stop, -1 to go on.
    std::function<int(std::string_view name, const std::string& value)> take;
    std::function<int(const std::string& message)> usage; // the message, then the usage status
};

// Returns an exit status when the arguments end the run (help, bad usage), else -1 with the
// operands in order.
int parse_command_options(int argc, char** argv, const CommandOptions& command, std::vector<std::string>& operands);

} // namespace jexcap
