/*
 * Decodes a capture with a decoder stack and sorts the annotations into rows of boxes.
 * decoded_rows() decodes the valid range, asks row_channel() once which channel all the rows go
 * under, then gives each distinct pair of instance and row name a plot row of its own.
 */
#include "jexcap/plot/plot_annotations.h"

#include <algorithm>

#include "platform/decode/decode.h"
#include "platform/decode/stack_syntax.h"

namespace jexcap {
namespace {

// The channel the stack's rows go under: of the channels it names, the last one plotted.
int row_channel(const std::string& stack, const std::vector<int>& channels) {
    std::vector<jex::decode::DecoderSpec> specs;
    std::string ignored;
    if (!jex::decode::parse_stack(stack, specs, ignored)) return -1;
    int best = -1, best_at = -1;
    for (const auto& spec : specs)
        for (const auto& [key, value] : spec.options) {
            const int channel = jex::decode::channel_number(value);
            const auto at = std::find(channels.begin(), channels.end(), channel);
            // The position in channels decides, not the channel number: with channels 3,1,0 and a
            // stack naming 0 and 3, channel 0 at position 2 wins over channel 3 at position 0.
            if (channel < 0 || at == channels.end() || at - channels.begin() <= best_at) continue;
            best = channel;
            best_at = static_cast<int>(at - channels.begin());
        }
    return best;
}

} // namespace

bool decoded_rows(const CaptureImage& image, const std::string& stack, const std::string& filter,
                  const std::vector<int>& channels, std::vector<jex::plot::AnnotationRow>& rows, std::string& error) {
    const SampleTiming timing = sample_timing(image);
    const SampleRange range = valid_range(image);
    const jex::decode::DecodeResult result = jex::decode::decode(
        stack, filter, image.samples, range.first, range.last, 16, timing.kind == ClockKind::internal ? timing.rate_hz : 0.0);
    if (!result.error.empty()) {
        error = result.error;
        return false;
    }
    const int below = row_channel(stack, channels);
    rows.clear();
    std::vector<std::string> keys; // instance and row of each plot row, in the order first seen
    for (const jex::decode::Annotation& a : result.annotations) {
        // The newline keeps the parts apart; without it "a" with "bc" and "ab" with "c" would
        // share a key.
        const std::string key = a.instance + "\n" + a.row_name;
        auto at = std::find(keys.begin(), keys.end(), key);
        if (at == keys.end()) {
            // keys and rows must grow together, as a position found in keys is used as the index
            // into rows.
            keys.push_back(key);
            rows.push_back({a.decoder + " " + a.row_name, below, {}});
            at = keys.end() - 1;
        }
        rows[static_cast<std::size_t>(at - keys.begin())].boxes.push_back({a.first_sample, a.last_sample, a.text});
    }
    return true;
}

} // namespace jexcap
