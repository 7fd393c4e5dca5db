/*
 * Runs info, export and import from reading the input to the exit status. Each of them stops at
 * the first step that fails and turns its error text into one stderr line through failure. Export
 * and import build their output whole in memory before calling write_output, so an input that
 * cannot be converted leaves the output untouched.
 */
#include "jexcap/commands.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "jexcap/cli.h"
#include "jexcap/exporters.h"
#include "jexcap/info.h"
#include "jexcap/output_file.h"
#include "jexcap/vcd_import.h"
#include "jexcap/vcd_reader.h"

namespace jexcap {
namespace {

int failure(const std::string& message) {
    std::fprintf(stderr, "jexcap: %s\n", message.c_str());
    return kExitBadInput;
}

bool read_text(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    // An empty file sets the fail bit on buffer, not on in, so it is read as empty text and not as
    // an error.
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

} // namespace

int run_info(const std::string& capture_path) {
    // Static storage keeps the image off the stack, but it is shared by every call, so two calls
    // must not overlap.
    static CaptureImage image;
    std::string error;
    if (!read_capture(capture_path, image, error)) return failure(error);
    std::fputs(describe(image).c_str(), stdout);
    // Output may still sit in the stdio buffer; flushing here lets a failed write change the exit
    // status.
    return std::fflush(stdout) == 0 ? kExitOk : failure("cannot write to standard output");
}

int run_export(const std::string& capture_path, const std::string& output, const std::string& format, bool all,
               int channels) {
    static CaptureImage image;
    std::string error;
    if (!read_capture(capture_path, image, error)) return failure(error);
    const SampleRange range = all ? whole_buffer() : valid_range(image);
    if (range.first > range.last) return failure(capture_path + ": the valid range is empty; --all exports the whole buffer");
    const ExportOptions options{range, channels};
    std::string data;
    // Any format other than csv and sr ends up as VCD.
    bool built = format == "csv"  ? export_csv(image, options, data, error)
                 : format == "sr" ? export_session(image, options, data, error)
                                  : export_vcd(image, options, data, error);
    if (!built) return failure(capture_path + ": " + error);
    if (!write_output(output, data, error)) return failure(error);
    return kExitOk;
}

int run_import(const std::string& vcd_path, const std::string& output, double period_us, bool has_trigger,
               double trigger_us) {
    std::string text, error;
    if (!read_text(vcd_path, text)) return failure(vcd_path + ": cannot read");
    VcdDump dump;
    if (!read_vcd(text, dump, error)) return failure(vcd_path + ": " + error);
    for (const std::string& note : dump.notes) std::fprintf(stderr, "jexcap: %s: %s\n", vcd_path.c_str(), note.c_str());
    static CaptureImage image;
    if (!sample_dump(dump, {period_us, has_trigger, trigger_us}, image, error)) return failure(vcd_path + ": " + error);
    static jex::capture::FileBytes bytes;
    jex::capture::encode(image, bytes);
    // The length is passed explicitly because the encoded bytes may contain zeros.
    if (!write_output(output, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, error)) return failure(error);
    return kExitOk;
}

} // namespace jexcap
