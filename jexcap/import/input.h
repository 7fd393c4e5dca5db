#pragma once
// Input read through one fixed-size buffer, whatever its size: a file, standard input or bytes
// in memory. Readers look at the unconsumed bytes, consume what they used and refill.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "jexcap/progress.h"

namespace jexcap {

class Input {
public:
    explicit Input(std::size_t capacity);
    virtual ~Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    std::string_view data() const { return {buffer_.get() + begin_, end_ - begin_}; }
    void consume(std::size_t n) { begin_ += n; }
    // Moves the unconsumed bytes to the front and reads more behind them: false at the end of
    // the input, on a read error (failed()) or when the unconsumed bytes fill the buffer.
    bool refill();
    bool full() const { return begin_ == 0 && end_ == capacity_; }
    std::size_t capacity() const { return capacity_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::uint64_t bytes_read() const { return bytes_read_; }

protected:
    // Bytes read into to: 0 at the end, negative on an error (then set_error).
    virtual std::ptrdiff_t read_some(char* to, std::size_t n) = 0;
    void set_error(std::string message) { error_ = std::move(message); }

private:
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_, begin_ = 0, end_ = 0;
    std::uint64_t bytes_read_ = 0;
    std::string error_;
};

class MemoryInput : public Input {
public:
    explicit MemoryInput(std::string_view bytes, std::size_t capacity = kDefaultCapacity);
    static constexpr std::size_t kDefaultCapacity = 64 * 1024;

protected:
    std::ptrdiff_t read_some(char* to, std::size_t n) override;

private:
    std::string_view rest_;
};

// A file by name, or standard input for "-"; shows progress while it is read.
class FileInput : public Input {
public:
    explicit FileInput(std::size_t capacity);
    ~FileInput() override;
    // False with a message naming the cause: missing, a directory, unreadable.
    bool open(const std::string& path, std::string& error);
    int fd() const { return fd_; }
    bool seekable() const { return regular_; }
    const std::string& name() const { return name_; }

protected:
    std::ptrdiff_t read_some(char* to, std::size_t n) override;

private:
    int fd_ = -1;
    bool owned_ = false, regular_ = false;
    std::string name_;
    std::unique_ptr<Progress> progress_;
};

// Large enough for the longest token a reader accepts (a vector value at the width limit).
constexpr std::size_t kInputCapacity = 2 * 1024 * 1024;

} // namespace jexcap
