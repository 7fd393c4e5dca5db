#include "analyzer/acquire/acquisition.h"

#include <string>

#include "analyzer/acquire/board_source.h"
#include "analyzer/acquire/source_setup.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/views/decoded_rows.h"
#include "analyzer/views/sample_marker.h"
#include "board/sample_source.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

// Static, like every other record of the program: no 16 KB on the stack.
Capture capture;
static_assert(kCaptureSamples == kSampleCount);

// Polls until the source stops by itself or fails, or the user gives up with Esc.
SourcePhase wait_for_stop(SampleSource& source) {
    for (;;) {
        SourcePhase phase = source.poll();
        if (phase == SourcePhase::done || phase == SourcePhase::failed) return phase;
        if (key_waiting() && read_keystroke_char() == 0x1B) {
            source.cancel(); // what was recorded so far is read back
            return SourcePhase::done;
        }
        if (phase == SourcePhase::triggered) print_formatted("TRIGGERED\n");
    }
}

} // namespace

void acquire(std::uint16_t pattern, std::uint16_t mask, std::int16_t code) {
    char trigger_text[10];
    char clock_text[40];
    clear_screen();
    SampleSource& source = acquisition_source();
    if (!connect_source(source)) return;
    print_formatted("\nACQUIRING DATA with TRIGGER - %s  and CLOCK - %s\n", format_trigger(pattern, mask, trigger_text),
                    format_clock(code, clock_text));
    std::string reason;
    if (!source.arm({pattern, mask, state.trigger_clocks, code}, reason)) {
        report_source_failure(reason); // the last capture stays
        return;
    }
    if (wait_for_stop(source) == SourcePhase::failed) {
        report_source_failure(source.failure());
        return;
    }
    print_formatted("ACQUISITION COMPLETE LOADING DATA\n");
    flush_console();
    source.take(capture);
    state.samples = capture.samples;
    state.first_valid = capture.first_valid;
    state.last_valid = capture.last_valid;
    clear_marker(); // it marked a sample of the capture that is now gone
    follow_source_clock();
    decode_again(); // the annotations shown are the new capture's
}

} // namespace jex::analyzer
