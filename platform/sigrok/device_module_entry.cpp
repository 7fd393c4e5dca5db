// The one symbol libjexlogic_sigrok.so exports.
#include "platform/sigrok/device_module.h"
#include "platform/sigrok/sr_device.h"
#include "platform/sigrok/sr_scan.h"

// Hands over the version and the open and scan functions in one static table, so the pointer
// outlives the call.
extern "C" const jex::sigrok::DeviceModule* jexlogic_sigrok_module() {
    static const jex::sigrok::DeviceModule module{jex::sigrok::kDeviceModuleVersion, jex::sigrok::SrDevice::open,
                                                  jex::sigrok::scan_logic_analyzers};
    return &module;
}
