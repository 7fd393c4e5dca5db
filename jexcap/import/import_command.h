#pragma once
// jexcap import: a VCD, a sigrok session or a CSV of ours into a capture file. The readers of
// each format, the sampler they feed and the buffered input they read through live here.
#include <string>

namespace jexcap {

struct ImportRequest {
    bool has_period;
    double period_us;
    bool has_trigger;
    double trigger_us;
};
int run_import(const std::string& input_path, const std::string& output, const ImportRequest& request);

} // namespace jexcap
