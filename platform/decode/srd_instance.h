#pragma once
// One decoder of a stack as a library instance: its options converted to the types the decoder
// declares, its channels mapped to our channel numbers, everything checked first.
#include <string>

#include "platform/decode/srd_library.h"
#include "platform/decode/stack_syntax.h"

namespace jex::decode {

// bottom: the decoder that reads the samples, the only one that takes channels.
srd_decoder_inst* new_instance(srd_session* session, const DecoderSpec& spec, bool bottom, int channel_count,
                               std::string& error);

} // namespace jex::decode
