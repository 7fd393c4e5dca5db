// Import reads its input in one pass through a fixed buffer: the memory a run takes does not
// grow with the input, which here streams through a pipe, generated as it is written.
#include <cstdio>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "generated_vcd.h"
#include "jexcap_test_support.h"

namespace jexcap::testing {
namespace {

struct ChildRun {
    int status;
    long max_rss_kb;
};

// jexcap import - with its standard input from write(fd) and its stderr in import.err.
template <typename Writer>
ChildRun import_through_pipe(const char* period, Writer write) {
    // The child's peak memory counts what it shares with this process until it starts jexcap:
    // give back what earlier tests left in the heap first.
    ::malloc_trim(0);
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {-1, 0};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_fds[0], STDIN_FILENO);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        const int err = ::open("import.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, STDERR_FILENO);
        ::execl(JEXCAP_BINARY, "jexcap", "import", "-", "-o", "piped.cap", "--period", period, nullptr);
        ::_exit(127);
    }
    ::close(pipe_fds[0]);
    ::signal(SIGPIPE, SIG_IGN);
    write(pipe_fds[1]);
    ::close(pipe_fds[1]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// `bytes` of changes; the period spreads the buffer over them.
ChildRun import_through_pipe(std::size_t bytes) {
    const std::size_t steps = bytes / GeneratedVcd::kStepBytes;
    char period[32];
    std::snprintf(period, sizeof period, "%.9g", GeneratedVcd::period_us(steps));
    return import_through_pipe(period, [&](int fd) {
        GeneratedVcd writer(fd);
        writer.header();
        writer.changes(steps);
    });
}

class Streaming : public ::testing::Test {
protected:
    jex::testing::ScratchDir dir;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true; // an unoptimised, instrumented jexcap reads some 50 times slower
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

TEST_F(Streaming, MemoryStaysTheSameForAThirtyTwoTimesLargerInput) {
    const std::size_t small_bytes = kSanitized ? 256u << 10 : 4u << 20;
    const ChildRun small = import_through_pipe(small_bytes);
    ASSERT_EQ(small.status, 0);
    const ChildRun large = import_through_pipe(small_bytes * 32);
    ASSERT_EQ(large.status, 0);
    EXPECT_LT(large.max_rss_kb - small.max_rss_kb, 4 * 1024) << small.max_rss_kb << " KB, then " << large.max_rss_kb << " KB";
    if (!kSanitized) {
        EXPECT_LT(large.max_rss_kb, 16 * 1024);
    }
    // The samples span the whole input: it was all read.
    RunResult info = run_jexcap("info piped.cap");
    EXPECT_NE(info.out.find("valid range: 0..8191"), std::string::npos) << info.out;
}

// Declarations of identifiers 1 KiB long: the table stops at its bound, 64 MiB, with one line
// that says so, long before the 128 MiB of identifiers have come in.
TEST_F(Streaming, SignalTableStopsAtItsBoundWithAClearMessage) {
    const ChildRun run = import_through_pipe("1", [](int fd) {
        std::string chunk = "$timescale 1 ns $end\n";
        for (int i = 0; i < 128 * 1024; ++i) {
            const std::string n = std::to_string(i);
            chunk += "$var wire 1 " + n + std::string(1024 - n.size(), 'x') + " s" + n + " $end\n";
            if (chunk.size() < (1u << 20)) continue;
            if (::write(fd, chunk.data(), chunk.size()) < 0) return; // jexcap has stopped reading
            chunk.clear();
        }
    });
    EXPECT_EQ(run.status, 1);
    const std::string err = slurp("import.err");
    EXPECT_NE(err.find("MiB of identifiers) fill the 64 MiB jexcap gives a dump's signal table"), std::string::npos) << err;
    if (!kSanitized) {
        EXPECT_LT(run.max_rss_kb, 80 * 1024);
    }
}

} // namespace
} // namespace jexcap::testing
