/*
 * Fits the analyzer's settings to the source in use. Connecting comes first, then the channel
 * count and the oscillator are taken from the source. The clock functions look up the installed
 * source themselves and treat a zero rate as nothing to follow, which leaves the configuration
 * alone.
 */
#include "analyzer/acquire/source_setup.h"

#include "analyzer/acquire/board_source.h"
#include "analyzer/analyzer_state.h"
#include "board/board_config.h"
#include "console/console.h"

namespace jex::analyzer {

bool connect_source(SampleSource& source) {
    std::string reason;
    if (!source.connect(reason)) {
        report_source_failure(reason);
        return false;
    }
    // A count of zero or less keeps the configured number of channels.
    if (int channels = source.channel_count(); channels > 0) board_config.channel_count = static_cast<std::int16_t>(channels);
    follow_source_clock();
    return true;
}

void prepare_source() {
    // The result can be dropped: connect_source has already shown the reason for a failure.
    if (SampleSource* source = installed_sample_source()) connect_source(*source);
}

void report_source_failure(const std::string& reason) {
    print_formatted("%s - PRESS ANY KEY\n", reason.empty() ? "THE SOURCE FAILED" : reason.c_str());
    wait_for_any_key();
}

double source_clock_mhz(std::int16_t code) {
    const SampleSource* source = installed_sample_source();
    return source ? source->internal_clock_hz(code) / 1e6 : 0.0;
}

float oscillator_for_rate(const SampleSource& source, std::int16_t code) {
    const double mhz = source.internal_clock_hz(code) / 1e6;
    const float divisor = clock_divisor(code);
    if (mhz <= 0.0 || divisor == 0.0f) return 0.0f;
    // A source running at 10 MHz for the divide-by-2 code gives 20, which divided by 2 is 10
    // again.
    return static_cast<float>(mhz * divisor);
}

void follow_source_clock() {
    const SampleSource* source = installed_sample_source();
    const float oscillator = source ? oscillator_for_rate(*source, state.clock_code) : 0.0f;
    if (oscillator == 0.0f) return;
    // The oscillator must be set first, since the sample period is computed from it.
    board_config.oscillator_mhz = oscillator;
    update_sample_period();
}

} // namespace jex::analyzer
