#include "analyzer/capture/safe_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "analyzer/capture/leftover_files.h"

namespace jex::capture {
namespace {

// Never wait for the other end of a pipe, never adopt a terminal as controlling terminal.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void make_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

bool is_stream_end(const struct stat& info, int fd) {
    return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || ::isatty(fd);
}

// The new bytes over the old ones from the start, then the file cut to their length: what a
// write through the name does, keeping the file itself (links, owner, mode) as it is.
FileResult write_in_place(int fd, const struct stat& info, const std::uint8_t* data, std::size_t size, bool sync) {
    make_blocking(fd);
    const bool regular = S_ISREG(info.st_mode);
    if (regular && ::lseek(fd, 0, SEEK_SET) != 0) return FileResult::write_failed;
    bool written = write_all(fd, data, size);
    if (written && regular) written = ::ftruncate(fd, static_cast<off_t>(size)) == 0 && (!sync || ::fsync(fd) == 0);
    return written ? FileResult::ok : FileResult::write_failed;
}

// Where O_TMPFILE is not supported: a named file, removed again on failure (or by a later save,
// should this process be killed first).
int create_named_temporary(const char* target, char (&temporary)[PATH_MAX]) {
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!temporary_name(target, serial++, temporary, sizeof temporary)) return -1;
        int fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the unnamed file a name beside the target, just before the rename.
bool link_temporary(int fd, const char* target, char (&temporary)[PATH_MAX]) {
    static unsigned serial = 0;
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!temporary_name(target, serial++, temporary, sizeof temporary)) return false;
        if (::linkat(AT_FDCWD, self, AT_FDCWD, temporary, AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

void sync_folder(const char* folder) {
    int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

struct Replacement {
    int fd = -1;
    char name[PATH_MAX] = {}; // empty while the file is unnamed (O_TMPFILE)
};

// An empty file in folder with the old file's owner, group and mode, or fd -1.
void prepare_replacement(const char* target, const char* folder, const struct stat& old, Replacement& r) {
    r.name[0] = '\0';
    r.fd = ::open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (r.fd < 0) r.fd = create_named_temporary(target, r.name);
    if (r.fd < 0) return;
    if (::fchown(r.fd, old.st_uid, old.st_gid) == 0 && ::fchmod(r.fd, old.st_mode & 07777) == 0) return;
    ::close(r.fd);
    if (r.name[0]) ::unlink(r.name);
    r.fd = -1;
}

// False when no replacement could be prepared (nothing has changed then); else result says
// whether the new file took the old one's place.
bool replace(const char* target, const char* folder, const struct stat& old, const std::uint8_t* data, std::size_t size,
             bool sync, FileResult& result) {
    static Replacement r;
    prepare_replacement(target, folder, old, r);
    if (r.fd < 0) return false;
    bool written = write_all(r.fd, data, size) && (!sync || ::fsync(r.fd) == 0);
    if (written && !r.name[0] && !link_temporary(r.fd, target, r.name)) {
        ::close(r.fd); // unnamed: it goes with the descriptor
        return false;
    }
    if (::close(r.fd) != 0) written = false;
    if (written && ::rename(r.name, target) == 0) {
        if (sync) sync_folder(folder);
        result = FileResult::ok;
        return true;
    }
    if (r.name[0]) ::unlink(r.name);
    result = FileResult::write_failed;
    return true;
}

// The opened file's own path, links resolved, split into folder and name.
struct Place {
    char path[PATH_MAX];
    char folder[PATH_MAX];
    const char* base;
};

bool locate(const char* name, Place& place) {
    if (!::realpath(name, place.path)) return false;
    std::memcpy(place.folder, place.path, sizeof place.folder);
    char* slash = std::strrchr(place.folder, '/');
    if (!slash) return false;
    place.base = place.path + (slash - place.folder) + 1;
    slash[slash == place.folder ? 1 : 0] = '\0';
    return true;
}

FileResult save_through(int fd, const char* name, const std::uint8_t* data, std::size_t size, bool sync,
                        Streams streams) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return FileResult::open_failed;
    static Place place;
    const bool located = S_ISREG(info.st_mode) && locate(name, place);
    const SaveTarget target{::isatty(fd) != 0, ::flistxattr(fd, nullptr, 0) > 0,
                            located && ::faccessat(AT_FDCWD, place.folder, W_OK | X_OK, AT_EACCESS) == 0};
    switch (choose_save_method(info, target, ::geteuid())) {
    case SaveMethod::refuse:
        if (streams == Streams::refuse) return FileResult::open_failed;
        return write_in_place(fd, info, data, size, sync);
    case SaveMethod::in_place: return write_in_place(fd, info, data, size, sync);
    case SaveMethod::replace: break;
    }
    remove_dead_temporaries(place.folder, place.base, info.st_uid);
    FileResult result = FileResult::ok;
    if (replace(place.path, place.folder, info, data, size, sync, result)) return result;
    return write_in_place(fd, info, data, size, sync);
}

} // namespace

SaveMethod choose_save_method(const struct stat& opened, const SaveTarget& target, uid_t user) {
    if (target.terminal || S_ISFIFO(opened.st_mode) || S_ISSOCK(opened.st_mode)) return SaveMethod::refuse;
    if (!S_ISREG(opened.st_mode)) return SaveMethod::in_place;
    if (opened.st_nlink != 1 || opened.st_uid != user || target.extended_attributes || !target.folder_writable)
        return SaveMethod::in_place;
    return SaveMethod::replace;
}

// The open is the permission check: no O_TRUNC, so the old bytes stay until the data is ready.
// A file the save itself created goes again when the save fails.
FileResult write_file_safely(const char* name, const std::uint8_t* data, std::size_t size, bool sync, Streams streams) {
    int fd = ::open(name, O_WRONLY | kOpenFlags);
    const bool created = fd < 0 && errno == ENOENT;
    if (created) fd = ::open(name, O_WRONLY | O_CREAT | kOpenFlags, 0666);
    if (fd < 0) return FileResult::open_failed;
    FileResult result = save_through(fd, name, data, size, sync, streams);
    if (::close(fd) != 0 && result == FileResult::ok) result = FileResult::write_failed;
    static char path[PATH_MAX];
    if (created && result != FileResult::ok && ::realpath(name, path)) ::unlink(path);
    return result;
}

FileResult read_file_prefix(const char* name, std::uint8_t* buffer, std::size_t capacity, std::size_t& size) {
    size = 0;
    int fd = ::open(name, O_RDONLY | kOpenFlags);
    if (fd < 0) return FileResult::open_failed;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode) || is_stream_end(info, fd)) {
        ::close(fd);
        return FileResult::open_failed;
    }
    make_blocking(fd);
    while (size < capacity) {
        ssize_t n = ::read(fd, buffer + size, capacity - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // end of file, or a read error: keep what arrived
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return FileResult::ok;
}

} // namespace jex::capture
