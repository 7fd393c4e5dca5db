#pragma once
// The commands; each reports its own errors on stderr and returns the exit status.
#include <string>

namespace jexcap {

int run_info(const std::string& capture_path);
int run_export(const std::string& capture_path, const std::string& output, const std::string& format, bool all,
               int channels);
struct ImportRequest {
    bool has_period;
    double period_us;
    bool has_trigger;
    double trigger_us;
};
int run_import(const std::string& input_path, const std::string& output, const ImportRequest& request);
// Prints the annotations of a decoder stack over the capture's valid range.
int run_decode(const std::string& capture_path, const std::string& stack, const std::string& annotations,
               int channels, bool samples);

} // namespace jexcap
