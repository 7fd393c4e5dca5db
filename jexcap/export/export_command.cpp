/*
 * Exports a capture in one pass: read it, load the channel names, choose the range, build the
 * whole output as a string, then write it. Nothing goes to the output until the writer has
 * succeeded, so a failed export writes nothing. The names must be loaded before export_as runs,
 * because the writers look them up.
 */
#include "jexcap/export/export_command.h"

#include "jexcap/cli.h"
#include "jexcap/export/export_names.h"
#include "jexcap/export/exporters.h"
#include "jexcap/messages.h"
#include "jexcap/output_file.h"

namespace jexcap {

bool export_as(const std::string& format, const CaptureImage& image, const ExportOptions& options, std::string& out,
               std::string& error) {
    if (format == "csv") return export_csv(image, options, out, error);
    if (format == "sr") return export_session(image, options, out, error);
    return export_vcd(image, options, out, error);
}

int run_export(const std::string& capture_path, const std::string& output, const std::string& format, bool all,
               int channels) {
    static CaptureImage image;
    std::string error;
    if (!read_capture(capture_path, image, error)) return bad_input(error);
    if (!load_export_names(error)) return bad_input(error);
    const SampleRange range = all ? whole_buffer() : valid_range(image);
    // The writers take sample range.first without a check and note_lines needs a body with
    // samples, so an empty range must stop here.
    if (range.first > range.last) return bad_input(capture_path + ": the valid range is empty; --all exports the whole buffer");
    const ExportOptions options{range, channels};
    std::string data;
    if (!export_as(format, image, options, data, error)) return bad_input(capture_path + ": " + error);
    if (!write_output(output, data, error)) return bad_input(error);
    return kExitOk;
}

} // namespace jexcap
