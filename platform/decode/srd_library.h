#pragma once
// The decoder library itself: started once, on the first decode, with its log caught so that a
// decoder's Python error becomes a message instead of text on the terminal.
#include <string>

extern "C" {
#include <libsigrokdecode/libsigrokdecode.h>
}

namespace jex::decode {

// Starts the library on the first call; false (and a reason) if it cannot start.
bool library_started(std::string& error);

// True when id names a decoder installed in one of the library's decoder folders. Only such
// ids are ever handed to the library, which imports them as Python modules.
bool decoder_installed(const std::string& id);

// Error-level log lines since the last call, then cleared.
std::string take_library_errors();

} // namespace jex::decode
