/*
 * Builds the complete file in memory, as capture bytes or as an export, and then passes it to
 * write_output, so a failed export never touches the target.
 */
#include "jexcap/capture/capture_output.h"

#include <string_view>

#include "jexcap/export/exporters.h"
#include "jexcap/output_file.h"

namespace jexcap {

bool write_capture_output(const std::string& path, const CaptureImage& image, const OutputChoice& choice, std::string& error) {
    if (choice.format == "cap") {
        static jex::capture::FileBytes bytes;
        jex::capture::encode(image, bytes);
        return write_output(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    }
    const SampleRange range = choice.all ? whole_buffer() : valid_range(image);
    // The clamped ends can still be crossed, such as first 10 and last 9; that capture has no
    // samples to export.
    if (range.first > range.last) {
        error = path + ": the capture's valid range is empty";
        return false;
    }
    const ExportOptions options{range, choice.channels};
    std::string data;
    if (!export_as(choice.format, image, options, data, error)) {
        error = path + ": " + error;
        return false;
    }
    return write_output(path, data, error);
}

} // namespace jexcap
