/*
 * Builds a text of "key: value" lines from a capture image and prints it. describe() has each part
 * append to one string through line(), so the order of the calls is the order of the output; the
 * clock and range parts choose their wording by what sample_timing() and valid_range() make of the
 * image. run_info() loads the image first and prints no settings if that fails.
 */
#include "jexcap/info.h"

#include <cstdio>

#include "analyzer/analyzer_state.h"
#include "jexcap/cli.h"
#include "jexcap/messages.h"

namespace jexcap {
namespace {

void line(std::string& out, const char* key, const char* format, auto... values) {
    // snprintf cuts a longer value at 127 characters. The values must match the conversions in
    // format, since they are passed on as they come.
    char value[128];
    std::snprintf(value, sizeof value, format, values...);
    out += key;
    out += ": ";
    out += value;
    out += '\n';
}

std::string rate_text(double hz) {
    char text[48];
    // The largest unit that keeps the number at 1 or more: 2500000 gives "2.5 MHz", 2500 gives
    // "2.5 kHz" and 999 stays "999 Hz".
    if (hz >= 1e6)
        std::snprintf(text, sizeof text, "%g MHz", hz / 1e6);
    else if (hz >= 1e3)
        std::snprintf(text, sizeof text, "%g kHz", hz / 1e3);
    else
        std::snprintf(text, sizeof text, "%g Hz", hz);
    return text;
}

void describe_clock(const CaptureImage& image, std::string& out) {
    const SampleTiming timing = sample_timing(image);
    switch (timing.kind) {
    case ClockKind::internal:
        line(out, "clock code", "%d (oscillator / %g)", image.clock_code, jex::analyzer::clock_divisor(image.clock_code));
        line(out, "sample rate", "%s", rate_text(timing.rate_hz).c_str());
        line(out, "sample period", "%g us", timing.period_us);
        break;
    case ClockKind::external:
        line(out, "clock code", "%d (external)", image.clock_code);
        line(out, "sample rate", "%s", "external clock");
        break;
    case ClockKind::unknown:
        line(out, "clock code", "%d (unknown)", image.clock_code);
        line(out, "sample rate", "%s", "unknown");
        break;
    }
}

void describe_range(const CaptureImage& image, std::string& out) {
    const SampleRange bounded = valid_range(image);
    // True when bounding changed neither end. Both ends are inclusive, so 10..19 counts 19 - 10 +
    // 1 = 10 samples.
    if (bounded.first == image.first_valid && bounded.last == image.last_valid && bounded.first <= bounded.last) {
        line(out, "valid range", "%d..%d (%d samples)", bounded.first, bounded.last, bounded.last - bounded.first + 1);
        return;
    }
    if (bounded.first > bounded.last) {
        line(out, "valid range", "%d..%d (empty)", image.first_valid, image.last_valid);
        return;
    }
    line(out, "valid range", "%d..%d (within the buffer: %d..%d)", image.first_valid, image.last_valid, bounded.first,
         bounded.last);
}

} // namespace

std::string describe(const CaptureImage& image) {
    std::string out;
    line(out, "oscillator", "%g MHz", static_cast<double>(image.oscillator_mhz));
    describe_clock(image, out);
    char trigger[10];
    line(out, "trigger", "%s", jex::analyzer::format_trigger(image.trigger_pattern, image.trigger_mask, trigger));
    line(out, "trigger clocks", "%d", image.trigger_clocks);
    describe_range(image, out);
    line(out, "trigger index", "%d (clock 0)", kTriggerIndex);
    return out;
}

int run_info(const std::string& capture_path) {
    static CaptureImage image;
    std::string error;
    if (!read_capture(capture_path, image, error)) return bad_input(error);
    std::fputs(describe(image).c_str(), stdout);
    // Buffered text may fail to be written as late as the flush, so its result decides the exit
    // status.
    return std::fflush(stdout) == 0 ? kExitOk : bad_input("cannot write to standard output");
}

} // namespace jexcap
