// The one symbol libjexlogic_decode.so exports.
#include "platform/decode/decode_module.h"

// The table is a function-local static, so the returned pointer outlives the call.
extern "C" const jex::decode::DecodeModule* jexlogic_decode_module() {
    static const jex::decode::DecodeModule module{jex::decode::kDecodeModuleVersion, jex::decode::decode_with_library};
    return &module;
}
