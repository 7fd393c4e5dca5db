#include "analyzer/acquire/board_source.h"

#include "board/registers.h"

namespace jex::analyzer {
namespace {

// load_trigger reads the trigger duration through a pointer; while the source loads a trigger
// it points at the request's duration, and the program's own comes back afterwards.
class TriggerDuration {
public:
    explicit TriggerDuration(const std::int16_t* clocks) : saved_(trigger_duration_source()) {
        set_trigger_duration_source(clocks);
    }
    ~TriggerDuration() { set_trigger_duration_source(saved_); }
    TriggerDuration(const TriggerDuration&) = delete;
    TriggerDuration& operator=(const TriggerDuration&) = delete;

private:
    const std::int16_t* saved_;
};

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

void read_back(int rotation, Capture& capture) {
    for (int i = 0; i < kCaptureSamples; ++i) {
        read_address();
        self_clock_low();
        capture.samples[static_cast<std::size_t>((i + rotation) & status::ADDRESS)] = read_data();
        self_clock_high();
    }
}

} // namespace

bool BoardSource::arm(const ArmRequest& request, std::string& reason) {
    (void)reason;
    trigger_clocks_ = request.trigger_clocks;
    const TriggerDuration duration(&trigger_clocks_);
    assert_reset();
    set_clock_select(clock_code::STOPPED);
    pulse_self_clock();
    load_trigger(request.pattern, request.mask);
    enable_write();
    set_clock_select(request.clock_code);
    release_reset(); // recording from here on
    wait_ = start_poll_wait();
    return true;
}

SourcePhase BoardSource::poll() {
    poll_pause(wait_);
    std::uint16_t status = read_address();
    if ((status & status::RECORDING) == 0) return SourcePhase::done;
    return (status & status::TRIGGERED) ? SourcePhase::triggered : SourcePhase::waiting;
}

void BoardSource::take(Capture& capture) {
    const TriggerDuration duration(&trigger_clocks_);
    std::uint16_t final_status = stop_and_rewind();
    // The word at the final address lands at index 8191, the newest sample at 8190.
    int rotation = 8191 - (final_status & status::ADDRESS);
    capture.first_valid = (final_status & status::WRAPPED) ? 1 : static_cast<std::int16_t>(rotation);
    capture.last_valid = 8190;
    read_back(rotation, capture);
}

BoardSource& board_source() {
    static BoardSource source;
    return source;
}

SampleSource& acquisition_source() {
    SampleSource* installed = installed_sample_source();
    return installed ? *installed : board_source();
}

} // namespace jex::analyzer
