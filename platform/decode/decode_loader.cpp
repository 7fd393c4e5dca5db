// decode() in the programs: the decode module is opened on the first call; without it (not
// built, not installed, refused) every decode answers that decoding is not built in.
#include <string>

#include "platform/decode/decode.h"
#include "platform/decode/decode_module.h"
#include "platform/modules/module_loader.h"

namespace jex::decode {
namespace {

constexpr const char* kNotBuiltIn = "protocol decoding not built in";

// The module's table, or nullptr with the reason it is not there.
const DecodeModule* decode_module(std::string& reason) {
    return modules::module_table<DecodeModule>("jexlogic_decode", "jexlogic_decode_module", true, kDecodeModuleVersion,
                                               reason);
}

} // namespace

DecodeResult decode(std::string_view stack, std::string_view annotation_filter, std::span<const std::uint16_t> samples,
                    int first_valid, int last_valid, int channel_count, double samplerate_hz) {
    std::string reason;
    const DecodeModule* module = decode_module(reason);
    if (!module) return {{}, decoding_missing()};
    return module->decode(stack, annotation_filter, samples, first_valid, last_valid, channel_count, samplerate_hz);
}

std::string decoding_missing() {
    std::string refused = modules::modules_refused();
    return refused.empty() ? kNotBuiltIn : refused;
}

bool decoding_built_in() {
    std::string reason;
    return decode_module(reason) != nullptr;
}

} // namespace jex::decode
