/*
 * Builds temporary file names from a target, the process ID and a serial, and parses that form
 * back when it sweeps a folder. The sweep unlinks an entry only after its name, its process and
 * its inode have each passed a check. Names that fail to parse stay where they are, so builder and
 * parser must agree on the format.
 */
#include "analyzer/capture/leftover_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jex::capture {
namespace {

constexpr const char* kMarker = ".tmp-";

// Digits up to stop; the value, or -1 when there are none or something else comes first.
long digits_until(const char*& text, char stop) {
    const char* start = text;
    long value = 0;
    while (*text >= '0' && *text <= '9' && value < 100000000) value = value * 10 + (*text++ - '0');
    if (text == start || *text != stop) return -1;
    return value;
}

// The PID in base.tmp-PID-SERIAL, or -1 when entry is not named like a temporary of base.
long temporary_owner(const char* entry, const char* base) {
    const std::size_t base_length = std::strlen(base), marker_length = std::strlen(kMarker);
    if (std::strncmp(entry, base, base_length) != 0 || std::strncmp(entry + base_length, kMarker, marker_length) != 0)
        return -1;
    const char* rest = entry + base_length + marker_length;
    const long pid = digits_until(rest, '-');
    // Zero must not reach kill, where it means the caller's own process group.
    if (pid <= 0) return -1;
    ++rest;
    return digits_until(rest, '\0') < 0 ? -1 : pid;
}

// Signal 0 only probes. EPERM means the process exists under another user, so only ESRCH counts as
// gone.
bool process_gone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

} // namespace

bool temporary_name(const char* target, unsigned serial, char* buffer, std::size_t size) {
    const int length = std::snprintf(buffer, size, "%s%s%ld-%u", target, kMarker, static_cast<long>(::getpid()), serial);
    // snprintf returns the length it needed, so a result equal to size was cut short.
    return length >= 0 && static_cast<std::size_t>(length) < size;
}

void remove_dead_temporaries(const char* folder, const char* base, uid_t user) {
    DIR* listing = ::opendir(folder);
    if (!listing) return;
    const int folder_fd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const long pid = temporary_owner(entry->d_name, base);
        if (pid < 0 || !process_gone(pid)) continue;
        struct stat info {};
        if (::fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(info.st_mode) && info.st_uid == user) ::unlinkat(folder_fd, entry->d_name, 0);
    }
    ::closedir(listing);
}

} // namespace jex::capture
