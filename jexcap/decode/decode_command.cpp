#include "jexcap/decode/decode_command.h"

#include <cstdio>

#include "jexcap/capture_input.h"
#include "jexcap/cli.h"
#include "jexcap/messages.h"
#include "platform/decode/decode.h"

namespace jexcap {
namespace {

// One line per annotation as sigrok-cli prints it: "uart-1: j". With --samples the line starts
// with the clock number of the annotation's first sample and, for an internal clock, its time.
void print_annotation(const jex::decode::Annotation& a, const SampleTiming& timing, bool samples) {
    if (samples) {
        const int clock = a.first_sample - kTriggerIndex;
        if (timing.kind == ClockKind::internal)
            std::printf("%+d %+.3f ", clock, clock * timing.period_us);
        else
            std::printf("%+d ", clock);
    }
    std::printf("%s: %s\n", a.instance.c_str(), a.text.c_str());
}

} // namespace

int run_decode(const std::string& capture_path, const std::string& stack, const std::string& annotations,
               int channels, bool samples) {
    static CaptureImage image;
    std::string error;
    if (!read_capture(capture_path, image, error)) return bad_input(error);
    const SampleTiming timing = sample_timing(image);
    const SampleRange range = valid_range(image);
    const jex::decode::DecodeResult result =
        jex::decode::decode(stack, annotations, image.samples, range.first, range.last, channels,
                            timing.kind == ClockKind::internal ? timing.rate_hz : 0.0);
    if (!result.error.empty()) return bad_input(capture_path + ": " + result.error);
    for (const jex::decode::Annotation& a : result.annotations) print_annotation(a, timing, samples);
    return std::fflush(stdout) == 0 ? kExitOk : bad_input("cannot write to standard output");
}

} // namespace jexcap
