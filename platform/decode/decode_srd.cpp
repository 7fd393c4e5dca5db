// decode() over the decoder library: parse and check the stack, build a session for it, feed the
// valid range in chunks and collect what the decoders annotate.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/decode/annotation_filter.h"
#include "platform/decode/decode.h"
#include "platform/decode/decode_module.h"
#include "platform/decode/srd_instance.h"
#include "platform/decode/srd_library.h"

namespace jex::decode {
namespace {

// A full chunk is 2048 samples of 2 bytes, so feed() needs a 4096-byte buffer on the stack.
constexpr int kChunkSamples = 2048;
constexpr std::uint64_t kUnitSize = 2; // 16 channels, little-endian as in a session file

// What the output callback sees; the library calls it from its decoder thread.
struct Collector {
    std::mutex mutex;
    AnnotationFilter filter;
    int offset = 0; // buffer index of sample 0 sent
    std::vector<Annotation> annotations;
};

// Caps the sample number at 2^30 before narrowing, so the sum fits an int while the offset is
// below 2^30. Sample 5 with offset 100 gives buffer index 105.
int clamp_index(std::uint64_t sample, int offset) {
    return static_cast<int>(std::min<std::uint64_t>(sample, 1u << 30)) + offset;
}

// Drops annotations without text, then those the filter rejects. What is kept is copied into
// strings, so the result holds no pointers into library memory.
void collect(srd_proto_data* pdata, void* data) {
    auto* collector = static_cast<Collector*>(data);
    const auto* pda = static_cast<const srd_proto_data_annotation*>(pdata->data);
    const srd_decoder* decoder = pdata->pdo->di->decoder;
    if (!pda || !pda->ann_text || !pda->ann_text[0]) return;
    const std::lock_guard<std::mutex> lock(collector->mutex);
    if (!collector->filter.keeps(decoder, pda->ann_class)) return;
    // The row 0 and the empty row name are placeholders, both overwritten by row_of_class() on the
    // next line.
    Annotation a{clamp_index(pdata->start_sample, collector->offset), clamp_index(pdata->end_sample, collector->offset),
                 0, pda->ann_text[0], decoder->id, pdata->pdo->proto_id, ""};
    a.row = row_of_class(decoder, pda->ann_class, a.row_name);
    collector->annotations.push_back(std::move(a));
}

// Destroying the session also frees the decoder instances made in it, which is why build_stack()
// can return halfway without cleaning up.
struct SessionFree {
    void operator()(srd_session* session) const { srd_session_destroy(session); }
};
using Session = std::unique_ptr<srd_session, SessionFree>;

// The first line of the library's error log, with the decoder it came from.
std::string decoder_failure(const std::string& id, double samplerate_hz) {
    std::string log = take_library_errors();
    if (samplerate_hz <= 0 && log.find("samplerate") != std::string::npos)
        return id + " needs a sample rate: the clock is external";
    // Keeps only the text after the last ": " of the first line: "a: b: bad value" for uart
    // becomes "uart: bad value". A line that ends in ": " is left whole, as cutting it would leave
    // nothing.
    log = log.substr(0, log.find('\n'));
    const std::size_t detail = log.rfind(": ");
    if (detail != std::string::npos && detail + 2 < log.size()) log = log.substr(detail + 2);
    return log.empty() ? id + " failed" : id + ": " + log;
}

// Whether the upper decoder takes anything the lower one puts out. The library stacks them
// anyway and only warns; the upper one would then never see a thing.
bool takes_output_of(const srd_decoder* upper, const srd_decoder* lower) {
    // One identifier shared by the two lists is enough.
    for (const GSList* out = lower->outputs; out; out = out->next)
        for (const GSList* in = upper->inputs; in; in = in->next)
            if (std::strcmp(static_cast<const char*>(out->data), static_cast<const char*>(in->data)) == 0) return true;
    return false;
}

// Specs run from the bottom up. The first has nothing below it, so it alone is created as the
// bottom decoder and may take channels. The decoders are listed in the same order for the filter
// to resolve against.
bool build_stack(srd_session* session, const std::vector<DecoderSpec>& specs, int channel_count,
                 std::vector<const srd_decoder*>& decoders, std::string& error) {
    srd_decoder_inst* below = nullptr;
    for (const DecoderSpec& spec : specs) {
        srd_decoder_inst* instance = new_instance(session, spec, below == nullptr, channel_count, error);
        if (!instance) return false;
        if (below && !takes_output_of(instance->decoder, below->decoder)) {
            error = spec.id + " cannot stack on " + below->decoder->id + ": no matching in-/output";
            return false;
        }
        if (below && srd_inst_stack(session, below, instance) != SRD_OK) {
            take_library_errors();
            error = spec.id + " cannot stack on " + below->decoder->id;
            return false;
        }
        decoders.push_back(instance->decoder);
        below = instance;
    }
    return true;
}

// Sends first..last inclusive, so both must be valid indices. With first 100 and last 5000 the
// chunks start at 100, 2148 and 4196 and hold 2048, 2048 and 805 samples.
bool feed(srd_session* session, std::span<const std::uint16_t> samples, int first, int last) {
    std::uint8_t bytes[kChunkSamples * kUnitSize];
    for (int start = first; start <= last; start += kChunkSamples) {
        const int count = std::min(kChunkSamples, last - start + 1);
        for (int i = 0; i < count; ++i) {
            const std::uint16_t word = samples[static_cast<std::size_t>(start + i)];
            // Splitting by hand fixes the byte order whatever the host's: 0x1234 goes out as 0x34,
            // 0x12.
            bytes[2 * i] = static_cast<std::uint8_t>(word & 0xFF);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(word >> 8);
        }
        // Sample numbers sent to the library count from 0 at the first valid sample, and the end
        // number is exclusive. The collector's offset turns them back into buffer indices.
        const auto sent = static_cast<std::uint64_t>(start - first);
        if (srd_session_send(session, sent, sent + count, bytes, count * kUnitSize, kUnitSize) != SRD_OK) return false;
    }
    return true;
}

// The rate, the callback and the offset must be in place before the session starts, because
// annotations can arrive as soon as samples are fed. The session is terminated after a failure
// too, so no decoder is still running when the caller reads the collector.
bool run_session(srd_session* session, Collector& collector, std::span<const std::uint16_t> samples, int first,
                 int last, double samplerate_hz) {
    // Without a rate no metadata is sent, and a decoder that needs one fails; decoder_failure()
    // then words the reason. A fractional rate is rounded to whole hertz.
    if (samplerate_hz > 0)
        srd_session_metadata_set(session, SRD_CONF_SAMPLERATE, g_variant_new_uint64(static_cast<std::uint64_t>(std::llround(samplerate_hz))));
    srd_pd_output_callback_add(session, SRD_OUTPUT_ANN, collect, &collector);
    collector.offset = first;
    const bool ok = srd_session_start(session) == SRD_OK && feed(session, samples, first, last);
    srd_session_terminate_reset(session);
    return ok;
}

} // namespace

// Both texts are parsed before the library is started, so a syntax error costs no start-up. Every
// failure returns with the error set and no annotations.
DecodeResult decode_with_library(std::string_view stack, std::string_view annotation_filter,
                                 std::span<const std::uint16_t> samples, int first_valid, int last_valid,
                                 int channel_count, double samplerate_hz) {
    DecodeResult result;
    std::vector<DecoderSpec> specs;
    std::vector<FilterEntry> filter;
    if (!parse_stack(stack, specs, result.error) || !parse_filter(annotation_filter, filter, result.error)) return result;
    if (!library_started(result.error)) return result;
    // Empties the log of earlier lines, so that decoder_failure() reports only what this call
    // caused.
    take_library_errors();
    srd_session* raw = nullptr;
    if (srd_session_new(&raw) != SRD_OK || !raw) {
        result.error = "the decoder library has no session";
        return result;
    }
    Collector collector; // declared first: it outlives the session that calls into it
    Session session(raw);
    std::vector<const srd_decoder*> decoders;
    // The filter needs the loaded decoders, so it can resolve only after the stack is built.
    if (!build_stack(session.get(), specs, channel_count, decoders, result.error) ||
        !collector.filter.resolve(filter, decoders, result.error))
        return result;
    const int first = std::max(first_valid, 0);
    // With an empty buffer this is -1, so the range check below returns an empty result without an
    // error. A last_valid of 5000 over 1000 samples becomes 999.
    const int last = std::min(last_valid, static_cast<int>(samples.size()) - 1);
    if (first > last) return result;
    if (!run_session(session.get(), collector, samples, first, last, samplerate_hz)) {
        result.error = decoder_failure(specs.front().id, samplerate_hz);
        return result;
    }
    // Moved without taking the mutex, since run_session() has already terminated the decoders.
    result.annotations = std::move(collector.annotations);
    return result;
}

} // namespace jex::decode
