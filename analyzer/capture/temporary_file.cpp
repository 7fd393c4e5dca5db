#include "analyzer/capture/temporary_file.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "analyzer/capture/leftover_files.h"

namespace jex::capture {
namespace {

// The path /proc gives an open file, through which linkat names an unnamed one.
void descriptor_path(int fd, char (&path)[64]) { std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd); }

int create_named(const char* target, mode_t mode, char (&name)[PATH_MAX]) {
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!temporary_name(target, serial++, name, sizeof name)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A file system that has no hard links (FAT) still moves a file to a name that is free.
bool move_to_free_name(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // Neither: the name is looked at just before; a name that appears in between is replaced.
    struct stat info {};
    if (::lstat(to, &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from, to) == 0;
}

} // namespace

bool create_temporary(const char* folder, const char* target, mode_t mode, Temporary& file) {
    file.name[0] = '\0';
    if (::access("/proc/self/fd", X_OK) == 0) {
        file.fd = ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (file.fd >= 0) return true;
        // Only a file system without unnamed files is worth a named try; any other refusal
        // (no permission, no space) would refuse that as well.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
    file.fd = create_named(target, mode, file.name);
    return file.fd >= 0;
}

bool name_temporary(Temporary& file, const char* target) {
    if (file.name[0]) return true;
    static unsigned serial = 0;
    char self[64];
    descriptor_path(file.fd, self);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!temporary_name(target, serial++, file.name, sizeof file.name)) break;
        if (::linkat(AT_FDCWD, self, AT_FDCWD, file.name, AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
    file.name[0] = '\0';
    return false;
}

bool link_as_new(Temporary& file, const char* target) {
    if (!file.name[0]) {
        char self[64];
        descriptor_path(file.fd, self);
        return ::linkat(AT_FDCWD, self, AT_FDCWD, target, AT_SYMLINK_FOLLOW) == 0;
    }
    if (::link(file.name, target) == 0) {
        ::unlink(file.name);
        file.name[0] = '\0';
        return true;
    }
    if (errno == EEXIST || !move_to_free_name(file.name, target)) return false;
    file.name[0] = '\0';
    return true;
}

void discard(Temporary& file) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    if (file.name[0]) ::unlink(file.name);
    file.name[0] = '\0';
}

} // namespace jex::capture
