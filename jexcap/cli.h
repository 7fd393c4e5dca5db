#pragma once
// jexcap's command line: the commands, their options and exit statuses.
namespace jexcap {

constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1; // unreadable or malformed input, or output that cannot be written
constexpr int kExitUsage = 2;

int run(int argc, char** argv);

} // namespace jexcap
