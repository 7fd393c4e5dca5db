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
#include "analyzer/capture/temporary_file.h"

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

void sync_folder(const char* folder) {
    int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool write_temporary(Temporary& file, const std::uint8_t* data, std::size_t size, bool sync) {
    return write_all(file.fd, data, size) && (!sync || ::fsync(file.fd) == 0);
}

enum class Prepared : std::uint8_t {
    ready,
    no_temporary, // the folder takes no new file now (no free inode, quota, ...)
    unlike_old,   // the new file cannot have the old one's owner, group or mode
};

// An empty file in folder with the old file's owner, group and mode.
Prepared prepare_replacement(const char* target, const char* folder, const struct stat& old, Temporary& file) {
    if (!create_temporary(folder, target, 0600, file)) return Prepared::no_temporary;
    if (::fchown(file.fd, old.st_uid, old.st_gid) == 0 && ::fchmod(file.fd, old.st_mode & 07777) == 0) return Prepared::ready;
    discard(file);
    return Prepared::unlike_old;
}

// The new content in a file of its own, renamed over the old one: false (nothing has changed)
// when the replacement could not be given the old file's owner, group and mode; else result
// says whether the new file took the old one's place.
bool replace(const char* target, const char* folder, const struct stat& old, const std::uint8_t* data, std::size_t size,
             bool sync, FileResult& result) {
    static Temporary file;
    switch (prepare_replacement(target, folder, old, file)) {
    case Prepared::ready: break;
    case Prepared::no_temporary: result = FileResult::write_failed; return true;
    case Prepared::unlike_old: return false;
    }
    bool written = write_temporary(file, data, size, sync) && name_temporary(file, target);
    if (::close(file.fd) != 0) written = false;
    file.fd = -1;
    if (written && ::rename(file.name, target) == 0) {
        file.name[0] = '\0';
        if (sync) sync_folder(folder);
        result = FileResult::ok;
        return true;
    }
    discard(file);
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
    // A save killed just after its temporary took the name left a second link to the file.
    if (located) remove_dead_temporaries(place.folder, place.base, ::geteuid());
    if (located && ::fstat(fd, &info) != 0) return FileResult::open_failed;
    const SaveTarget target{::isatty(fd) != 0, ::flistxattr(fd, nullptr, 0) > 0,
                            located && ::faccessat(AT_FDCWD, place.folder, W_OK | X_OK, AT_EACCESS) == 0};
    switch (choose_save_method(info, target, ::geteuid())) {
    case SaveMethod::refuse:
        if (streams == Streams::refuse) return FileResult::open_failed;
        return write_in_place(fd, info, data, size, sync);
    case SaveMethod::in_place: return write_in_place(fd, info, data, size, sync);
    case SaveMethod::replace: break;
    }
    FileResult result = FileResult::ok;
    if (replace(place.path, place.folder, info, data, size, sync, result)) return result;
    return write_in_place(fd, info, data, size, sync);
}

// Where a write through a name that does not exist puts the new file: the name itself, or the
// end of its chain of symbolic links. False for a path too long.
bool new_file_path(const char* name, char (&path)[PATH_MAX]) {
    if (std::snprintf(path, sizeof path, "%s", name) >= static_cast<int>(sizeof path)) return false;
    for (int hop = 0; hop < 40; ++hop) {
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path, link, sizeof link - 1);
        if (n < 0) return true; // not a link (or its folder is missing, which the create reports)
        link[n] = '\0';
        char* slash = std::strrchr(path, '/');
        const std::size_t keep = link[0] == '/' || !slash ? 0 : static_cast<std::size_t>(slash - path) + 1;
        if (keep + static_cast<std::size_t>(n) >= sizeof path) return false;
        std::memcpy(path + keep, link, static_cast<std::size_t>(n) + 1);
    }
    return true; // a loop: the create fails on it as an open would
}

// The folder part of a path ("." for a bare name) and where its last component starts.
const char* split_folder(const char* path, char (&folder)[PATH_MAX]) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        std::snprintf(folder, sizeof folder, ".");
        return path;
    }
    const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return slash + 1;
}

// A name that does not exist yet appears whole or not at all: the data goes into a temporary
// that is linked in as the name when complete, never over a file that took the name meanwhile.
FileResult create_whole(const char* name, const std::uint8_t* data, std::size_t size, bool sync) {
    static char path[PATH_MAX], folder[PATH_MAX];
    if (!new_file_path(name, path)) return FileResult::open_failed;
    const char* base = split_folder(path, folder);
    remove_dead_temporaries(folder, base, ::geteuid()); // named temporaries of killed saves
    static Temporary file;
    if (!create_temporary(folder, path, 0666, file))
        return errno == ENOSPC || errno == EDQUOT ? FileResult::write_failed : FileResult::open_failed;
    bool whole = write_temporary(file, data, size, sync) && link_as_new(file, path);
    if (::close(file.fd) != 0 && whole) {
        whole = false;
        ::unlink(path); // the data it names may not have reached the disk
    }
    file.fd = -1;
    discard(file);
    if (whole && sync) sync_folder(folder);
    return whole ? FileResult::ok : FileResult::write_failed;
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
FileResult write_file_safely(const char* name, const std::uint8_t* data, std::size_t size, bool sync, Streams streams) {
    int fd = ::open(name, O_WRONLY | kOpenFlags);
    if (fd < 0 && errno == ENOENT) return create_whole(name, data, size, sync);
    if (fd < 0) return FileResult::open_failed;
    FileResult result = save_through(fd, name, data, size, sync, streams);
    if (::close(fd) != 0 && result == FileResult::ok) result = FileResult::write_failed;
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
