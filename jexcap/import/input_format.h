#pragma once
// Which reader an import input needs, told by its first bytes rather than its name, so that
// standard input and misnamed files work.
#include <string>

#include "jexcap/import/input.h"

namespace jexcap {

enum class InputFormat { vcd, csv, session, empty, unknown };

// Reads as far as needed without consuming anything but leading white space.
InputFormat sniff_format(Input& input);

// The input's first line, for a message about an input of no known format.
std::string first_bytes(const Input& input);

} // namespace jexcap
