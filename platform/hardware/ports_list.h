#pragma once
// The port maps a run with raised rights may ask for: the ones root lists in a file that only
// root can change. One map a line, the base in hex and the spacing in decimal, as JEXLOGIC.CFG
// writes them ("390 1"); '#' starts a comment, blank lines are allowed.
#include <cstddef>

#include "board/board_config.h"

namespace jex::hardware {

constexpr const char* kPortsListFolder = "/";
constexpr const char* kPortsListPath = "etc/jexlogic/ports"; // below kPortsListFolder
constexpr std::size_t kPortsListLimit = 64 * 1024;          // bytes; a longer file is refused

struct PortsVerdict {
    bool listed;
    char reason[160]; // when not listed: one line, in capitals but for the file's path
};

// Whether ports is a map the list allows. The list is read with the process's rights as they
// are (the user's own, in a privileged start-up). It counts only when it is a regular file
// owned by root that neither its group nor others may write, and so is every folder from
// `folder` (opened as the top one) down to it; a symbolic link anywhere on the way is refused.
PortsVerdict check_listed_ports(const BoardPorts& ports, const char* folder = kPortsListFolder,
                                const char* path = kPortsListPath);

} // namespace jex::hardware
