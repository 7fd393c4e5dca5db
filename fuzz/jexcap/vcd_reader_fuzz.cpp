// Arbitrary text as a value change dump, sampled into a capture as import would, at a few
// periods; the corpus gets seeds of many signals from .ci/run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jexcap/sampler.h"
#include "jexcap/vcd_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static jexcap::CaptureImage image;
    const jexcap::ImportOptions options[] = {{0.8, false, 0.0}, {1e-6, true, 12.5}, {1e9, true, -1e9}};
    for (const jexcap::ImportOptions& o : options) {
        jexcap::Sampler sampler(o, image);
        std::vector<std::string> notes;
        std::string error;
        if (!jexcap::read_vcd(text, sampler, notes, error)) return 0;
        sampler.result(error);
    }
    return 0;
}
