/*
 * Carries one capture command from its arguments to its exit status. Options, channel names and
 * the source are settled first; then the runs go one after the other, each acquired into the
 * static capture, copied into the static image and written before the next is armed. The two
 * records are reused, so runs must not overlap. The first run that ends without a written file
 * ends the command, and the files of earlier runs stay.
 */
#include "jexcap/capture/capture_command.h"

#include "jexcap/capture/capture_options.h"
#include "jexcap/capture/capture_output.h"
#include "jexcap/capture/capture_run.h"
#include "jexcap/capture/capture_source.h"
#include "jexcap/channel_names_option.h"
#include "jexcap/cli.h"
#include "jexcap/export/export_names.h"
#include "jexcap/messages.h"
#include "jexcap/progress.h"
#include "platform/modules/module_loader.h"

namespace jexcap {
namespace {

// What one_run gives besides an exit status.
constexpr int kWritten = -1, kInterrupted = -2;

// Static, as every capture record: no 16 KB on the stack.
jex::Capture capture;
CaptureImage image;

std::string run_label(long run, long count) {
    return count > 1 ? "run " + std::to_string(run) + " of " + std::to_string(count) + ": " : std::string();
}

// Needs an opened source, since the clock code and oscillator come from it and not from the
// options, and a capture that run_acquisition has just filled.
void fill_image(const CaptureOptions& o, const CaptureSource& s) {
    image.oscillator_mhz = s.oscillator_mhz;
    image.clock_code = s.clock_code;
    image.trigger_pattern = o.pattern;
    image.trigger_mask = o.mask;
    image.trigger_clocks = o.trigger_clocks;
    image.first_valid = capture.first_valid;
    image.last_valid = capture.last_valid;
    image.samples = capture.samples;
}

// An exit status, kWritten, or kInterrupted by a signal.
int one_run(const CaptureOptions& o, CaptureSource& s, long run) {
    const RunRequest request{{o.pattern, o.mask, o.trigger_clocks, s.clock_code}, o.timeout_s, run_label(run, o.count)};
    std::string reason;
    switch (run_acquisition(*s.source, request, capture, reason)) {
    case RunEnd::captured: break;
    case RunEnd::timed_out: report("capture: " + request.label + reason + "; nothing written"); return kExitNoTrigger;
    case RunEnd::failed: report("capture: " + request.label + (reason.empty() ? "the source failed" : reason)); return kExitBadInput;
    case RunEnd::interrupted: return kInterrupted;
    }
    fill_image(o, s);
    // Relies on the check that parse_capture_options made of the name; output_name itself checks
    // nothing.
    const std::string path = output_name(o.output, run);
    if (!write_capture_output(path, image, {o.format, s.channels, o.all}, reason)) return bad_input("capture: " + reason);
    return kWritten;
}

} // namespace

int run_capture(int argc, char** argv) {
    static CaptureOptions options;
    if (int status = parse_capture_options(argc, argv, options); status >= 0) return status;
    // A run that keeps the board's ports loads no module (no code reaches the grant); a
    // session file is a zip archive, written by one.
    if (options.format == "sr" && !jex::modules::modules_refused().empty())
        return capture_usage("a privileged run loads no module, and a session file (.sr) needs one: capture to .cap, "
                             ".vcd or .csv, or run jexcap export on the capture");
    set_names_file(options.names);
    if (std::string error; options.format != "cap" && !load_export_names(error)) return bad_input("capture: " + error);
    // Caught before the source is opened, so that a signal during the opening is noticed at the
    // loop's first test and no run is armed.
    catch_stop_signals();
    static CaptureSource source;
    if (int status = open_capture_source(options, source); status >= 0) return status;
    for (long run = 1; run <= options.count; ++run) {
        // Tested between runs too: a signal that comes while a file is being written lets that
        // file finish, then stops the next run.
        const int status = stop_signal_caught() ? kInterrupted : one_run(options, source, run);
        if (status == kInterrupted) {
            // end_by_signal does not return and runs no destructors, so the static source would
            // keep its device. With the board the pointer is null and the reset does nothing.
            source.device.reset(); // the device's recording ends with it
            end_by_signal();
        }
        if (status != kWritten) return status;
    }
    clear_progress_line();
    return kExitOk;
}

} // namespace jexcap
