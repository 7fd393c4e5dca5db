// Arbitrary text as a value change dump; what reads is sampled into a capture as import would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jexcap/vcd_import.h"
#include "jexcap/vcd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    jexcap::VcdDump dump;
    std::string error;
    if (!jexcap::read_vcd(text, dump, error)) return 0;
    static jexcap::CaptureImage image;
    jexcap::sample_dump(dump, {0.8, false, 0.0}, image, error);
    jexcap::sample_dump(dump, {1e-6, true, 12.5}, image, error);
    jexcap::sample_dump(dump, {1e9, true, -1e9}, image, error);
    return 0;
}
