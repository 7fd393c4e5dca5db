// Saves 16,896 bytes of 0x5A under the name given, as the analyzer saves a capture: a process of
// its own, so a test can kill it at any step of the save.
#include <array>
#include <cstdint>

#include "analyzer/capture/safe_file.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    static std::array<std::uint8_t, 16896> data;
    data.fill(0x5A);
    return jex::capture::write_file_safely(argv[1], data.data(), data.size(), true) == jex::capture::FileResult::ok ? 0 : 1;
}
