// Import reads its input in one pass through a fixed buffer: the memory a run takes does not
// grow with the input, which here streams through a pipe, generated as it is written.
#include <cstdio>
#include <string>

#include <fcntl.h>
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

// jexcap import - with `bytes` of changes through a pipe; the period spreads the buffer over them.
ChildRun import_through_pipe(std::size_t bytes) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {-1, 0};
    const std::size_t steps = bytes / GeneratedVcd::kStepBytes;
    const double period_us = GeneratedVcd::period_us(steps);
    char period[32];
    std::snprintf(period, sizeof period, "%.9g", period_us);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_fds[0], STDIN_FILENO);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        ::execl(JEXCAP_BINARY, "jexcap", "import", "-", "-o", "piped.cap", "--period", period, nullptr);
        ::_exit(127);
    }
    ::close(pipe_fds[0]);
    ::signal(SIGPIPE, SIG_IGN);
    GeneratedVcd writer(pipe_fds[1]);
    writer.header();
    writer.changes(steps);
    ::close(pipe_fds[1]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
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

} // namespace
} // namespace jexcap::testing
