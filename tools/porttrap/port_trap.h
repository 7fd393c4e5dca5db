#pragma once
// The port trap: runs a program of the hardware build under ptrace with the simulated board
// behind the four configured ports. The program asks for the ports (ioperm/iopl), the trap
// fakes the kernel's answer without granting anything, so every IN and OUT faults; the trap
// decodes it, answers it from the simulated board, steps over it and records it as the trace
// bus would. Test tooling only: it is never part of the two programs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "board/board_config.h"
#include "platform/ports/trace_bus.h"

namespace jex::porttrap {

struct TrapOptions {
    std::vector<std::string> argv;       // the program and its arguments
    BoardConfig config{};                // the simulated board behind the ports
    BoardPorts ports{};                  // the only ports the program may touch
    bool refuse_ports = false;           // ioperm and iopl fail with EPERM
    // ioperm of a port at or above this limit fails with EINVAL, as on kernels that map only
    // the first 1024 ports; 0x10000 means every port can be granted singly.
    std::uint32_t ioperm_limit = 0x10000;
    // Runs the program with this real user and effective user root, as a set-user-ID root
    // install started by that user would run.
    std::optional<uid_t> set_user_id_from;
    // Runs the program entirely as this user (user and group id), e.g. with a file capability.
    std::optional<uid_t> user;
    // Shows this file to the program as /etc/jexlogic/ports (in a folder owned by root, mode
    // 0755), with the file's own owner and mode; a file that does not exist shows the folder
    // without a list. /etc is overlaid in a mount namespace of the program's own, so nothing
    // changes for the rest of the machine. Needs root.
    std::optional<std::string> ports_list;
};

constexpr int kTrapFailure = 125;   // the trap refused something the program did
constexpr int kNoPortsList = 124;   // the ports list could not be shown to the program

struct TrapReport {
    int status = -1;                     // exit code, 128 + signal, or kTrapFailure
    std::string failure;                 // what the trap refused, with address and code bytes
    std::vector<ports::TraceEntry> trace;
    // One line each: "ioperm 0390 1 1", "iopl 3", "open PATH uid R E S FS capeff HEX",
    // "started Uid R E S FS", "started CapEff HEX" and the other capability sets (at the first
    // port access), the same with "request" (at each ioperm/iopl) and "exit" (as the program
    // exits), "failure TEXT".
    std::vector<std::string> events;
};

// Runs the program to its end. The calling process and the program stay on the CPU the call
// starts on.
TrapReport run_trapped(const TrapOptions& options);

} // namespace jex::porttrap
