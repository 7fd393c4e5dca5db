// Saves 16,896 bytes of 0x5A under the name given, as the analyzer saves a capture: a process of
// its own, so a test can kill it at any step of the save.
//
//   save_probe [--without-proc] NAME
//
// --without-proc hides /proc (a mount namespace of its own, root only), so the save cannot name
// an unnamed temporary and takes a named one: exit status 3 when that cannot be arranged.
#include <array>
#include <cstdint>
#include <cstring>

#include <sched.h>
#include <sys/mount.h>

#include "analyzer/capture/safe_file.h"

namespace {

bool hide_proc() {
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", "/proc", "tmpfs", 0, "size=4k") == 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool without_proc = argc == 3 && std::strcmp(argv[1], "--without-proc") == 0;
    if (argc != 2 && !without_proc) return 2;
    if (without_proc && !hide_proc()) return 3;
    static std::array<std::uint8_t, 16896> data;
    data.fill(0x5A);
    return jex::capture::write_file_safely(argv[argc - 1], data.data(), data.size(), true) == jex::capture::FileResult::ok ? 0 : 1;
}
