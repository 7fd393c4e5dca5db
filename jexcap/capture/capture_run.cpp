/*
 * Drives one acquisition by polling the source until it is done, fails, runs out of time or a stop
 * signal arrives. The signal handler just stores the signal's number; the polling loop and the
 * caller look at it and do the real work outside the handler. After a cancelled run the source is
 * idle again, so another can be armed. The stored number is not cleared, so a caught signal also
 * stops later runs.
 */
#include "jexcap/capture/capture_run.h"

#include <chrono>
#include <csignal>
#include <cstdio>

#include "jexcap/progress.h"

namespace jexcap {
namespace {

using Clock = std::chrono::steady_clock;

// Of the type a signal handler may write, and volatile so that the polling loop reads it afresh.
volatile std::sig_atomic_t caught_signal = 0;

void on_stop_signal(int signal) { caught_signal = signal; }

// The status line, drawn again only when its text changes (the state, or a whole second more).
class WaitStatus {
public:
    explicit WaitStatus(const std::string& label) : label_(label) {}
    void show(jex::SourcePhase phase, double elapsed_s) {
        const int seconds = static_cast<int>(elapsed_s);
        if (phase == shown_phase_ && seconds == shown_seconds_) return;
        shown_phase_ = phase;
        shown_seconds_ = seconds;
        std::string text = label_ + (phase == jex::SourcePhase::triggered ? "triggered" : "waiting for trigger");
        if (seconds > 0) text += " (" + std::to_string(seconds) + " s)";
        show_status_line(text);
    }

private:
    std::string label_;
    // run_acquisition returns on done before it calls show, so this start value matches no phase
    // shown and the first call draws the line.
    jex::SourcePhase shown_phase_ = jex::SourcePhase::done;
    int shown_seconds_ = -1;
};

std::string seconds_text(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", s);
    return text;
}

// Cancelled: what was recorded is taken and dropped, which leaves the source idle.
RunEnd give_up(jex::SampleSource& source, jex::Capture& capture, RunEnd end) {
    source.cancel();
    source.take(capture);
    return end;
}

} // namespace

RunEnd run_acquisition(jex::SampleSource& source, const RunRequest& request, jex::Capture& capture, std::string& reason) {
    if (!source.arm(request.arm, reason)) return RunEnd::failed;
    // Taken after arm returned, so the time spent in arming does not count towards the limit.
    const Clock::time_point armed = Clock::now();
    WaitStatus status(request.label);
    bool triggered = false;
    for (;;) {
        const jex::SourcePhase phase = source.poll();
        // Looked at before the signal and the time limit: a recording that is complete in this
        // round is kept even if either has come as well.
        if (phase == jex::SourcePhase::done) {
            source.take(capture);
            return RunEnd::captured;
        }
        if (phase == jex::SourcePhase::failed) {
            reason = source.failure();
            return RunEnd::failed;
        }
        // Once set it stays set, and it picks the message of a timeout.
        triggered = triggered || phase == jex::SourcePhase::triggered;
        const double elapsed = std::chrono::duration<double>(Clock::now() - armed).count();
        if (caught_signal != 0) return give_up(source, capture, RunEnd::interrupted);
        if (request.timeout_s > 0.0 && elapsed >= request.timeout_s) {
            reason = triggered ? "the trigger came, but the recording did not end within " + seconds_text(request.timeout_s)
                               : "no trigger within " + seconds_text(request.timeout_s);
            return give_up(source, capture, RunEnd::timed_out);
        }
        status.show(phase, elapsed); // a source's poll paces the loop: it never spins
    }
}

void catch_stop_signals() {
    struct sigaction action {};
    // The flags stay zero, so SA_RESTART is off and a blocking system call may return early with
    // EINTR instead of delaying the stop.
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool stop_signal_caught() { return caught_signal != 0; }

// Restores the default action and raises the signal again, so that the parent process sees a death
// by signal and not an ordinary exit. If the raise returns, the exit status is 128 plus the
// number, 130 for SIGINT.
void end_by_signal() {
    clear_progress_line();
    const int signal = caught_signal != 0 ? caught_signal : SIGTERM;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

} // namespace jexcap
