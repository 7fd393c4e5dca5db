#pragma once
#include <string>
#include <string_view>

namespace jexcap {

// Writes the whole output at once: "-" is standard output; a file is written beside its target
// and renamed into place, so a failure leaves no partial file and keeps an old one.
bool write_output(const std::string& path, std::string_view data, std::string& error);

} // namespace jexcap
