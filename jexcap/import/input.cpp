/*
 * Serves an input of any length through one fixed buffer, in which the bytes from begin_ up to
 * end_ are still unconsumed. A reader looks at data(), consumes what it used and calls refill(),
 * which closes the gap and asks the subclass's read_some() for more. As refill() moves bytes, a
 * view taken before it must be fetched again. FileInput needs a successful open() before the first
 * refill, because its progress display is created there.
 */
#include "jexcap/import/input.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jexcap {

Input::Input(std::size_t capacity) : buffer_(new char[capacity]), capacity_(capacity) {}

bool Input::refill() {
    if (failed()) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // With a capacity of 8 and 3 bytes consumed, the move leaves 5 bytes and room for 3. With
    // nothing consumed there is no room, and a read of zero bytes would look like the end.
    if (end_ == capacity_) return false;
    const std::ptrdiff_t n = read_some(buffer_.get() + end_, capacity_ - end_);
    if (n <= 0) return false;
    end_ += static_cast<std::size_t>(n);
    bytes_read_ += static_cast<std::uint64_t>(n);
    return true;
}

MemoryInput::MemoryInput(std::string_view bytes, std::size_t capacity) : Input(capacity), rest_(bytes) {}

std::ptrdiff_t MemoryInput::read_some(char* to, std::size_t n) {
    n = std::min(n, rest_.size());
    if (n > 0) std::memcpy(to, rest_.data(), n);
    rest_.remove_prefix(n);
    return static_cast<std::ptrdiff_t>(n);
}

FileInput::FileInput(std::size_t capacity) : Input(capacity) {}

FileInput::~FileInput() {
    if (owned_ && fd_ >= 0) ::close(fd_);
}

bool FileInput::open(const std::string& path, std::string& error) {
    name_ = path == "-" ? "standard input" : path;
    if (path == "-") {
        fd_ = STDIN_FILENO;
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // Standard input is not owned, so the destructor leaves it open.
        owned_ = fd_ >= 0;
    }
    struct stat info{};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
        error = name_ + ": cannot open (" + std::strerror(errno) + ")";
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = name_ + ": is a directory, not a file";
        return false;
    }
    regular_ = S_ISREG(info.st_mode);
    progress_ = std::make_unique<Progress>("reading " + name_, regular_ ? static_cast<std::uint64_t>(info.st_size) : 0);
    return true;
}

std::ptrdiff_t FileInput::read_some(char* to, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd_, to, n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            set_error(name_ + ": cannot read (" + std::strerror(errno) + ")");
            return -1;
        }
        progress_->update(bytes_read() + static_cast<std::uint64_t>(got));
        return got;
    }
}

} // namespace jexcap
