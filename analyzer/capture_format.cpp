/*
 * Converts a capture image to and from a fixed byte layout, and separately writes and reads whole
 * files without knowing that layout. Encoding overwrites the entire buffer, while decoding leaves
 * alone what the input is too short to supply, so the image needs sensible values beforehand. A
 * save resolves a symbolic link, then sends a regular or absent target through a temporary and a
 * rename, and writes straight into anything else. The path buffers and the name counter are
 * static, so two saves in one process must not overlap.
 */
#include "analyzer/capture_format.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jex::capture {
namespace {

// Byte offsets of the settings.
constexpr std::size_t kOscillatorAt = 0, kClockCodeAt = 4, kPatternAt = 6, kMaskAt = 8;
constexpr std::size_t kClocksAt = 10, kFirstAt = 12, kLastAt = 14;

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void put16(FileBytes& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t get16(const std::uint8_t* bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Loads a 16-bit field only when the file holds both of its bytes.
template <typename Word>
void take16(const std::uint8_t* bytes, std::size_t size, std::size_t at, Word& field) {
    // With 13 bytes, the field at 12 would need 14, so it keeps its old value even though its low
    // byte is there.
    if (at + 2 <= size) field = static_cast<Word>(get16(bytes, at));
}

} // namespace

void encode(const CaptureImage& image, FileBytes& bytes) {
    // Clears bytes 16 to 511, which no line below writes, so equal images give identical files.
    bytes.fill(0);
    // Stores the float's bit pattern, not a rounded number: 1.0 is 0x3F800000, written as 00 00 80
    // 3F.
    std::uint32_t oscillator = std::bit_cast<std::uint32_t>(image.oscillator_mhz);
    put16(bytes, kOscillatorAt, static_cast<std::uint16_t>(oscillator & 0xFFFF));
    put16(bytes, kOscillatorAt + 2, static_cast<std::uint16_t>(oscillator >> 16));
    put16(bytes, kClockCodeAt, static_cast<std::uint16_t>(image.clock_code));
    put16(bytes, kPatternAt, image.trigger_pattern);
    put16(bytes, kMaskAt, image.trigger_mask);
    put16(bytes, kClocksAt, static_cast<std::uint16_t>(image.trigger_clocks));
    put16(bytes, kFirstAt, static_cast<std::uint16_t>(image.first_valid));
    put16(bytes, kLastAt, static_cast<std::uint16_t>(image.last_valid));
    // Sample i sits at 512 + 2 * i, so the last one fills bytes 16894 and 16895, the end of the
    // file.
    for (std::size_t i = 0; i < kSampleCount; ++i) put16(bytes, kHeaderSize + 2 * i, image.samples[i]);
}

void decode(const std::uint8_t* bytes, std::size_t size, CaptureImage& image) {
    if (size > kFileSize) size = kFileSize;
    // The float needs both of its halves; mixing a new low half with an old high half would make
    // an unrelated number.
    if (size >= 4) {
        std::uint32_t oscillator = get16(bytes, kOscillatorAt) | (std::uint32_t{get16(bytes, kOscillatorAt + 2)} << 16);
        image.oscillator_mhz = std::bit_cast<float>(oscillator);
    }
    take16(bytes, size, kClockCodeAt, image.clock_code);
    take16(bytes, size, kPatternAt, image.trigger_pattern);
    take16(bytes, size, kMaskAt, image.trigger_mask);
    take16(bytes, size, kClocksAt, image.trigger_clocks);
    take16(bytes, size, kFirstAt, image.first_valid);
    take16(bytes, size, kLastAt, image.last_valid);
    for (std::size_t i = 0; i < kSampleCount; ++i) take16(bytes, size, kHeaderSize + 2 * i, image.samples[i]);
}

namespace {

// One write may accept only part of the data, so the loop advances by what was taken. An
// interrupted call is repeated; any other error, or no progress, ends it as a failure.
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

// Devices, pipes and the like: there is nothing to rename over, so write through.
FileResult write_in_place(const char* name, const std::uint8_t* data, std::size_t size) {
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return FileResult::open_failed;
    bool written = write_all(fd, data, size);
    if (::close(fd) != 0) written = false;
    return written ? FileResult::ok : FileResult::write_failed;
}

// A fresh file beside target; created with 0666 so the umask applies as to any new file.
int create_temporary(const char* target, char (&temporary)[PATH_MAX]) {
    // Keeps counting across saves, so successive temporaries of this process get different names.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        int length = std::snprintf(temporary, sizeof temporary, "%s.tmp-%ld-%u", target, static_cast<long>(::getpid()), counter++);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof temporary) {
            errno = ENAMETOOLONG;
            return -1;
        }
        // O_EXCL refuses a name that already exists, even as a link, so another file is never
        // overwritten; the next serial is tried instead, up to 100 times.
        int fd = ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool fill_temporary(int fd, const struct stat* replaced, const std::uint8_t* data, std::size_t size, bool sync) {
    if (replaced) {
        // The new file takes the old one's place, so it keeps its permissions and, where we may,
        // its owner.
        if (::fchmod(fd, replaced->st_mode & 07777) != 0) return false;
        if (::fchown(fd, replaced->st_uid, replaced->st_gid) != 0) { /* not ours to give away */ }
    }
    if (!write_all(fd, data, size)) return false;
    // The data must be on disk before the caller renames, or a crash could leave the name pointing
    // at incomplete content.
    return !sync || ::fsync(fd) == 0;
}

// The target keeps its old content until the rename swaps in the finished file in one step. Every
// failure after creation removes the temporary and leaves the target as it was.
FileResult replace_through_temporary(const char* target, const struct stat* replaced, const std::uint8_t* data,
                                     std::size_t size, bool sync) {
    static char temporary[PATH_MAX];
    int fd = create_temporary(target, temporary);
    if (fd < 0) return FileResult::open_failed;
    bool written = fill_temporary(fd, replaced, data, size, sync);
    // Some file systems report a failed write only at close, so this result decides whether the
    // rename may happen.
    if (::close(fd) != 0) written = false;
    if (written && ::rename(temporary, target) == 0) return FileResult::ok;
    ::unlink(temporary);
    return FileResult::write_failed;
}

} // namespace

FileResult write_file_safely(const char* name, const std::uint8_t* data, std::size_t size, bool sync) {
    // A symbolic link stays a link: the file it points at is the one replaced.
    static char resolved[PATH_MAX];
    const char* target = name;
    struct stat link_info {};
    if (::lstat(name, &link_info) == 0 && S_ISLNK(link_info.st_mode) && ::realpath(name, resolved)) target = resolved;

    struct stat info {};
    // Without an existing file there is no mode or owner to carry over, hence the null.
    if (::stat(target, &info) != 0) return replace_through_temporary(target, nullptr, data, size, sync);
    if (!S_ISREG(info.st_mode)) return write_in_place(target, data, size);
    return replace_through_temporary(target, &info, data, size, sync);
}

FileResult read_file_prefix(const char* name, std::uint8_t* buffer, std::size_t capacity, std::size_t& size) {
    // Set before the open, so a caller sees zero bytes after any failure.
    size = 0;
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FileResult::open_failed;
    struct stat info {};
    // Opening a directory read-only succeeds, so it has to be turned away here.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return FileResult::open_failed;
    }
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
