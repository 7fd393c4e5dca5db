#pragma once
// One acquisition of "jexcap capture": arm the source, wait with a status line, take the
// samples. It ends by itself, at its time limit, when the source fails, or on a signal.
#include <string>

#include "board/sample_source.h"

namespace jexcap {

enum class RunEnd : unsigned char { captured, timed_out, failed, interrupted };

struct RunRequest {
    jex::ArmRequest arm;
    double timeout_s;  // 0: no limit
    std::string label; // before the state on the status line: "run 3 of 10: ", or empty
};

// captured: the capture holds the samples. timed_out and interrupted: the recording was
// cancelled and its samples dropped, and reason says how far it got. failed: reason says why.
RunEnd run_acquisition(jex::SampleSource& source, const RunRequest& request, jex::Capture& capture, std::string& reason);

// SIGINT, SIGTERM and SIGHUP are caught from here on, so that the acquisition they interrupt is
// cancelled and the status line erased; end_by_signal then ends the process by the same signal.
void catch_stop_signals();
bool stop_signal_caught();
[[noreturn]] void end_by_signal();

} // namespace jexcap
