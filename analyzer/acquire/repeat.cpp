#include "analyzer/acquire/repeat.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "analyzer/acquire/board_source.h"
#include "analyzer/acquire/repeat_condition.h"
#include "analyzer/acquire/repeat_prompt.h"
#include "analyzer/acquire/source_setup.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/views/decoded_rows.h"
#include "board/sample_source.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

using Clock = std::chrono::steady_clock;

// A wait is told only once it lasts: at 20 MHz a whole run takes a few milliseconds, and a
// title that changed at every run would flicker.
constexpr auto kTellAfter = std::chrono::milliseconds(100);

enum class Stage : std::uint8_t { arm, record, held };

struct Repeat {
    SampleSource* source;
    ArmRequest request;
    std::uint16_t watched;   // a change on these channels holds the repeat; 0: none
    int runs;                // captures shown
    Stage stage;
    SourcePhase phase;       // of the recording, as last polled
    Clock::time_point since; // when that phase began
    bool told;               // the title tells the phase
    bool failed;             // the source gave up, for the reason in failure
    std::string failure;
};
Repeat repeat;

// Static, like every other record of the program: no 16 KB on the stack.
Capture incoming; // the recording just taken
Capture previous; // the capture shown before it

void tell(const char* what) {
    char text[48];
    if (repeat.runs == 0) std::snprintf(text, sizeof text, "%s", what);
    else std::snprintf(text, sizeof text, "RUN %d%s%s", repeat.runs, what[0] ? "  " : "", what);
    set_timing_note(text);
}

// A recording that is put down is taken and dropped, which leaves the source idle.
void drop_recording() {
    if (repeat.stage != Stage::record) return;
    repeat.source->cancel();
    repeat.source->take(incoming);
    repeat.stage = Stage::arm;
}

void show_incoming() {
    ++repeat.runs;
    const int differs = repeat.runs > 1 && repeat.watched ? first_difference(previous, incoming, repeat.watched) : -1;
    previous = incoming;
    state.samples = incoming.samples;
    state.first_valid = incoming.first_valid;
    state.last_valid = incoming.last_valid;
    decode_again(); // the decoder rows are the new capture's
    repeat.stage = differs >= 0 ? Stage::held : Stage::arm;
    char what[32] = "";
    if (differs >= 0) std::snprintf(what, sizeof what, "DIFFERS AT %+d", differs - kTriggerIndex);
    tell(what);
    show_new_capture();
    if (differs >= 0) move_timing_cursor(differs);
}

int arm() {
    if (!repeat.source->arm(repeat.request, repeat.failure)) {
        repeat.failed = true;
        return kWorkEnds;
    }
    repeat.stage = Stage::record;
    repeat.phase = SourcePhase::waiting;
    repeat.since = Clock::now();
    repeat.told = false;
    return kWorkBusy;
}

int record() {
    const SourcePhase phase = repeat.source->poll();
    if (phase == SourcePhase::failed) {
        repeat.failed = true;
        repeat.failure = repeat.source->failure();
        repeat.stage = Stage::arm; // the source is idle once it failed
        return kWorkEnds;
    }
    if (phase == SourcePhase::done) {
        repeat.source->take(incoming);
        show_incoming();
        return kWorkBusy;
    }
    if (phase != repeat.phase) {
        repeat.phase = phase;
        repeat.since = Clock::now();
        repeat.told = false;
    }
    if (!repeat.told && Clock::now() - repeat.since >= kTellAfter) {
        tell(phase == SourcePhase::triggered ? "TRIGGERED" : "WAITING FOR TRIGGER");
        repeat.told = true;
    }
    return kWorkBusy;
}

int step() {
    switch (repeat.stage) {
    case Stage::arm: return arm();
    case Stage::record: return record();
    case Stage::held: return kWorkIdle;
    }
    return kWorkIdle;
}

// Space holds the repeat (the recording in progress is dropped) and goes on again.
bool take_key(KeyCode code) {
    if (key::character(code) != ' ') return false;
    if (repeat.stage == Stage::held) {
        repeat.stage = Stage::arm;
        tell("");
        return true;
    }
    drop_recording();
    repeat.stage = Stage::held;
    tell("HELD");
    return true;
}

// Leaving the picture: the view comes back to a fresh recording, not to one that ran on
// unattended (a device's stream is not taken in meanwhile).
void hold_for_view() { drop_recording(); }

constexpr TimingWork kWork{step, take_key, hold_for_view, "Space         repeat: hold / go on again; Esc ends it"};

} // namespace

bool start_repeat(std::uint16_t watched) {
    SampleSource& source = acquisition_source();
    if (!connect_source(source)) return false;
    repeat = {&source, {state.trigger_pattern, state.trigger_mask, state.trigger_clocks, state.clock_code}, watched, 0, Stage::arm,
              SourcePhase::waiting, Clock::now(), false, false, {}};
    set_timing_note("");
    return true;
}

const TimingWork& repeat_work() { return kWork; }

int repeat_runs() { return repeat.runs; }

void finish_repeat() {
    drop_recording();
    if (repeat.failed) report_source_failure(repeat.failure);
    repeat.failed = false;
}

void repeat_acquisitions() {
    std::uint16_t watched = 0;
    if (!ask_repeat_channels(watched)) return;
    clear_screen();
    if (!start_repeat(watched)) return;
    show_timing_with(repeat_work());
    finish_repeat();
}

} // namespace jex::analyzer
