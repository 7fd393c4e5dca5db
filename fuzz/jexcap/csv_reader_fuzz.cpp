// Arbitrary text as a CSV of samples, read into a capture as import would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "jexcap/import/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static jexcap::CaptureImage image;
    jexcap::CsvCapture found;
    std::string error;
    jexcap::read_csv(std::string_view(reinterpret_cast<const char*>(data), size), image, found, error);
    return 0;
}
