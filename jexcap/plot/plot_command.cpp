/*
 * Carries the plot command from its arguments to a written picture. run_plot() parses the options,
 * reads the capture, has draw_capture() make the whole picture in memory and writes it last, so an
 * earlier failure never touches the output. Most helpers leave their reason in error, which
 * run_plot() prints through failure().
 */
#include "jexcap/plot/plot_command.h"

#include <cstdio>
#include <string>

#include "jexcap/capture_input.h"
#include "jexcap/cli.h"
#include "jexcap/messages.h"
#include "jexcap/output_file.h"
#include "jexcap/plot/plot_annotations.h"
#include "jexcap/plot/plot_options.h"
#include "platform/plot/plot.h"

namespace jexcap {
namespace {

int failure(int status, const std::string& message) {
    report("plot: " + message);
    return status;
}

std::string clock_text(long clock) {
    char text[24];
    std::snprintf(text, sizeof text, "%+ld", clock);
    return text;
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The plotted buffer indices: the options' clocks, which must lie inside the valid range.
bool plotted_range(const PlotOptions& o, SampleRange valid, SampleRange& range, std::string& error) {
    // Clocks are buffer indices less kTriggerIndex: with the trigger at 4094, index 4000 is clock
    // -94.
    const long first = valid.first - kTriggerIndex, last = valid.last - kTriggerIndex;
    const long from = o.has_from ? o.from : first, to = o.has_to ? o.to : last;
    const std::string bounds = "the valid range is clock " + clock_text(first) + " to " + clock_text(last);
    if (from < first || from > last) error = "--from " + clock_text(from) + " is outside the capture: " + bounds;
    else if (to < first || to > last) error = "--to " + clock_text(to) + " is outside the capture: " + bounds;
    else if (from > to) error = "--from " + clock_text(from) + " is after --to " + clock_text(to);
    // Set even if a check failed, so range counts only when the result is true. That result is
    // read from error, which must therefore be empty on entry.
    range = {static_cast<int>(from + kTriggerIndex), static_cast<int>(to + kTriggerIndex)};
    return error.empty();
}

jex::plot::PlotRequest make_request(const CaptureImage& image, const PlotOptions& o, SampleRange range) {
    jex::plot::PlotRequest r;
    r.samples = image.samples;
    r.first = range.first;
    r.last = range.last;
    r.trigger_index = kTriggerIndex;
    r.channels = o.channels;
    // The default is written out here because decoded_rows() later searches this same list for the
    // channel to put its rows under.
    if (r.channels.empty())
        for (int c = 0; c < 16; ++c) r.channels.push_back(c);
    const SampleTiming timing = sample_timing(image);
    r.period_us = timing.kind == ClockKind::internal ? timing.period_us : 0.0;
    r.width = o.width;
    r.title = o.has_title ? o.title : base_name(o.capture);
    return r;
}

} // namespace

int draw_capture(const CaptureImage& image, const PlotOptions& options, std::string& picture, std::string& error) {
    const SampleRange valid = valid_range(image);
    // Has to come before plotted_range(): with an empty range even the default start lies past the
    // end, and the user would be told of a --from never given.
    if (valid.first > valid.last) {
        error = options.capture + ": the valid range is empty";
        return kExitBadInput;
    }
    SampleRange range{};
    if (!plotted_range(options, valid, range, error)) return kExitUsage;
    jex::plot::PlotRequest request = make_request(image, options, range);
    // Decoding covers the whole valid range, not just the plotted part, so a frame that began
    // before --from can still be recognised.
    if (!options.stack.empty() &&
        !decoded_rows(image, options.stack, options.annotations, request.channels, request.annotations, error)) {
        error = options.capture + ": " + error;
        return kExitBadInput;
    }
    const jex::plot::Format format = options.format == "png" ? jex::plot::Format::png : jex::plot::Format::svg;
    if (!jex::plot::render(request, format, picture, error)) return kExitBadInput;
    return kExitOk;
}

int run_plot(int argc, char** argv) {
    PlotOptions options;
    // The parser has printed its own message by now, so its status is returned without failure().
    if (int status = parse_plot_options(argc, argv, options); status >= 0) return status;
    static CaptureImage image;
    std::string error, picture;
    if (!read_capture(options.capture, image, error)) return failure(kExitBadInput, error);
    if (int status = draw_capture(image, options, picture, error); status != kExitOk) return failure(status, error);
    if (!write_output(options.output, picture, error)) return failure(kExitBadInput, error);
    return kExitOk;
}

} // namespace jexcap
