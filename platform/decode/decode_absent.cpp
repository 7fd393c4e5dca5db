// decode() in a build without the decoder library.
#include "platform/decode/decode.h"

namespace jex::decode {

DecodeResult decode(std::string_view, std::string_view, std::span<const std::uint16_t>, int, int, int, double) {
    return {{}, "protocol decoding not built in"};
}

bool decoding_built_in() { return false; }

} // namespace jex::decode
