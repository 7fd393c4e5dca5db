#include "jexcap/export/export_command.h"

#include "jexcap/cli.h"
#include "jexcap/export/export_names.h"
#include "jexcap/export/exporters.h"
#include "jexcap/messages.h"
#include "jexcap/output_file.h"

namespace jexcap {
int run_export(const std::string& capture_path, const std::string& output, const std::string& format, bool all,
               int channels) {
    static CaptureImage image;
    std::string error;
    if (!read_capture(capture_path, image, error)) return bad_input(error);
    if (!load_export_names(error)) return bad_input(error);
    const SampleRange range = all ? whole_buffer() : valid_range(image);
    if (range.first > range.last) return bad_input(capture_path + ": the valid range is empty; --all exports the whole buffer");
    const ExportOptions options{range, channels};
    std::string data;
    bool built = format == "csv"  ? export_csv(image, options, data, error)
                 : format == "sr" ? export_session(image, options, data, error)
                                  : export_vcd(image, options, data, error);
    if (!built) return bad_input(capture_path + ": " + error);
    if (!write_output(output, data, error)) return bad_input(error);
    return kExitOk;
}

} // namespace jexcap
