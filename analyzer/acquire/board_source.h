#pragma once
// The board (simulated or real) as a sample source, through the register primitives: arm
// resets it, loads the trigger, enables writing, selects the clock and releases the reset;
// poll reads the status word once (after the first looks, with an idle wait before it, so that
// a wait that lasts holds no core: poll_pause); take stops the clock, rewinds the count and
// reads the 8192 memory words back with SELF. Free of the console, so a command-line capture can
// drive it.
#include "board/poll_wait.h"
#include "board/sample_source.h"

namespace jex::analyzer {

class BoardSource final : public SampleSource {
public:
    bool arm(const ArmRequest& request, std::string& reason) override;
    SourcePhase poll() override;
    void cancel() override {} // take() stops the board wherever it stands
    void take(Capture& capture) override;

private:
    std::int16_t trigger_clocks_ = 1; // what load_trigger applies while this source runs it
    PollWait wait_{};                 // the looks of the recording armed last
};

// The board's own source, the one acquisitions use unless another is installed.
BoardSource& board_source();
// The installed source, else the board's.
SampleSource& acquisition_source();

} // namespace jex::analyzer
