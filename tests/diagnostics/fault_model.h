#pragma once
// The single faults a board of this design suffers, as the simulated board models them, with the
// self-tests meant to find each one (one of F1-F5, the extended tests F8, or both), or why none
// can. Shared by the fault table test and the `faults` command. Free of the test framework.
#include <string>
#include <vector>

#include "platform/simboard/simboard.h"
#include "tests/diagnostics/self_test_runs.h"

namespace jex::testing {

struct FaultRow {
    simboard::Fault fault;
    std::string name;           // as the table prints it
    int meant_for;              // the one of F1-F5 (a SelfTest) meant to find it, -1 none of them
    bool extended;              // the extended tests are meant to find it
    const char* unseen_why;     // why no test sees it (neither of the above), else nullptr
    bool high_byte = false;     // on the high byte's parts: not fitted on an 8-channel board
    const char* unseen_8_why = nullptr;  // why no test sees it with 8 channels only; harmless there
    bool harmless_always = false;        // the board works as well with it as without
};

// The one of F1-F5 meant to find a row's fault with this many channels, -1 if none; whether the
// extended tests are; and why no test sees it.
int meant_test(const FaultRow& row, int channel_count);
bool meant_extended(const FaultRow& row, int channel_count);
const char* unseen_reason(const FaultRow& row, int channel_count);
// Whether the board works as well with the fault as without, with this many channels.
bool harmless(const FaultRow& row, int channel_count);

// Every fault of the model, in table order.
const std::vector<FaultRow>& fault_model();

// The rows that exist on a board with this many channels.
std::vector<const FaultRow*> fault_rows_for(int channel_count);

// The kind of a fault and, for a stuck line, its level: "port A pin stuck at 1".
std::string fault_group_name(const simboard::Fault& fault);

inline double percent(std::size_t part, std::size_t whole) {
    return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

// An identifier of letters, digits and underscores made from a row's name.
std::string identifier(const std::string& name);

} // namespace jex::testing
