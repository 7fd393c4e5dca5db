#pragma once
// jexcap export: a capture's samples into a sigrok session, a VCD or a CSV file; the writers of
// each format live here.
#include <string>

namespace jexcap {

int run_export(const std::string& capture_path, const std::string& output, const std::string& format, bool all,
               int channels);

} // namespace jexcap
