#include "analyzer/acquire/acquisition.h"

#include "analyzer/analyzer_state.h"
#include "analyzer/views/sample_marker.h"
#include "board/poll_wait.h"
#include "board/registers.h"
#include "console/console.h"

namespace jex::analyzer {
namespace {

void arm(std::uint16_t pattern, std::uint16_t mask, std::int16_t code) {
    assert_reset();
    set_clock_select(clock_code::STOPPED);
    pulse_self_clock();
    load_trigger(pattern, mask);
    enable_write();
    set_clock_select(code);
    release_reset(); // recording from here on
}

// Polls until the board stops by itself or the user gives up with Esc. A wait that lasts looks
// less often (poll_pause): the board records on without the PC.
void wait_for_stop() {
    PollWait wait = start_poll_wait();
    for (;;) {
        std::uint16_t status = read_address();
        if ((status & status::RECORDING) == 0) return;
        if (key_waiting() && read_keystroke_char() == 0x1B) return;
        if (status & status::TRIGGERED) print_formatted("TRIGGERED\n");
        poll_pause(wait);
    }
}

// Stops the clock, rewinds the address counter and returns the final status word.
std::uint16_t stop_and_rewind() {
    set_clock_select(clock_code::STOPPED);
    std::uint16_t final_status = read_address();
    disable_write();
    load_trigger(0x00, 0xFF);
    assert_reset();
    set_clock_select(clock_code::STOPPED);
    pulse_self_clock();
    release_reset();
    return final_status;
}

void read_back(int rotation) {
    for (int i = 0; i < kSampleCount; ++i) {
        read_address();
        self_clock_low();
        state.samples[static_cast<std::size_t>((i + rotation) & status::ADDRESS)] = read_data();
        self_clock_high();
    }
}

} // namespace

void acquire(std::uint16_t pattern, std::uint16_t mask, std::int16_t code) {
    char trigger_text[10];
    char clock_text[40];
    clear_screen();
    print_formatted("\nACQUIRING DATA with TRIGGER - %s  and CLOCK - %s\n", format_trigger(pattern, mask, trigger_text),
                    format_clock(code, clock_text));
    arm(pattern, mask, code);
    wait_for_stop();
    print_formatted("ACQUISITION COMPLETE LOADING DATA\n");
    flush_console();
    std::uint16_t final_status = stop_and_rewind();

    // The word at the final address lands at index 8191, the newest sample at 8190.
    int rotation = 8191 - (final_status & status::ADDRESS);
    state.first_valid = (final_status & status::WRAPPED) ? 1 : static_cast<std::int16_t>(rotation);
    state.last_valid = 8190;
    clear_marker(); // it marked a sample of the capture that is now gone
    read_back(rotation);
}

} // namespace jex::analyzer
