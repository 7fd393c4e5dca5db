#pragma once
// Value change dumps of any size, generated as they are written (to a pipe or a file), for the
// tests and benchmarks of import: 16 one-bit signals D0..D15, three changes every 10 ns, each
// step 21 bytes (timestamps of ten digits from 1e9), so the time span follows from the size.
#include <charconv>
#include <cstdint>
#include <string>

#include <unistd.h>

namespace jexcap::testing {

class GeneratedVcd {
public:
    static constexpr std::size_t kStepBytes = 21;
    static constexpr long long kFirstTime = 1000000000;

    explicit GeneratedVcd(int fd) : fd_(fd) {}

    bool header(int signals = 16) {
        std::string text = "$timescale 1 ns $end\n$scope module top $end\n";
        for (int i = 0; i < signals; ++i) text += "$var wire 1 " + id(i) + " D" + std::to_string(i) + " $end\n";
        text += "$upscope $end\n$enddefinitions $end\n#" + std::to_string(kFirstTime) + "\n";
        return put(text);
    }

    bool changes(std::size_t steps) {
        std::string chunk;
        while (steps > 0) {
            chunk.clear();
            for (; steps > 0 && chunk.size() < 60000; --steps) step(chunk);
            if (!put(chunk)) return false;
        }
        return true;
    }

    // The period, in microseconds, that spreads the 8192 samples over `steps` steps.
    static double period_us(std::size_t steps) { return static_cast<double>(steps) * 10.0 / 8192.0 / 1000.0; }

    // Identifiers of one to three printable characters, for any number of signals.
    static std::string id(int n) {
        std::string s;
        for (; n > 0 || s.empty(); n /= 94) s += static_cast<char>('!' + n % 94);
        return s;
    }

private:
    void step(std::string& chunk) {
        time_ += 10;
        char digits[24];
        chunk += '#';
        chunk.append(digits, std::to_chars(digits, digits + sizeof digits, time_).ptr);
        chunk += '\n';
        for (int k = 0; k < 3; ++k) {
            state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
            chunk += static_cast<char>('0' + ((state_ >> 40) & 1));
            chunk += static_cast<char>('!' + (state_ >> 60)); // ids of signals 0..15
            chunk += '\n';
        }
    }

    bool put(const std::string& text) {
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(fd_, text.data() + at, text.size() - at);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    int fd_;
    long long time_ = kFirstTime;
    std::uint64_t state_ = 1;
};

} // namespace jexcap::testing
