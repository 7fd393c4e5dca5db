// The trap itself: it answers byte IN/OUT at the configured ports in both encodings, and refuses,
// with the address and the code bytes, everything it must not guess at.
#include <algorithm>

#include <gtest/gtest.h>

#include "tools/porttrap/port_trap.h"

namespace jex::porttrap {
namespace {

// The four ports run upward from base, so the default covers 0390 to 0393 and base 0x60 covers
// 0060 to 0063. Both ranges must stay within what the probe requests with ioperm.
TrapOptions probe(const char* mode, std::uint16_t base = 0x390) {
    TrapOptions options;
    options.argv = {JEX_TRAP_PROBE_PATH, mode};
    options.config = {base, 1, 40.0f, 16};
    options.ports = {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                     static_cast<std::uint16_t>(base + 3)};
    return options;
}

TEST(PortTrapHarness, ByteAccessesInBothEncodingsAreAnsweredAndRecorded) {
    TrapReport dx = run_trapped(probe("bytes"));
    // Status 0 also carries the probe's own check: it exits with 4 unless its read of 0391 gave
    // FF.
    EXPECT_EQ(dx.status, 0) << dx.failure;
    EXPECT_EQ(ports::to_string(dx.trace), "W 0393 <- 82\nR 0391 -> ff\n");
    EXPECT_NE(std::find(dx.events.begin(), dx.events.end(), "ioperm 0390 4 1"), dx.events.end());

    // The immediate encoding holds the port number in one byte and can not reach 0390, so this run
    // moves the board down to 0060.
    TrapReport immediate = run_trapped(probe("immediate", 0x60));
    EXPECT_EQ(immediate.status, 0) << immediate.failure;
    EXPECT_EQ(ports::to_string(immediate.trace), "R 0061 -> ff\nW 0063 <- 9b\n");
}

TEST(PortTrapHarness, EverythingElseIsRefusedWithAddressAndBytes) {
    const struct {
        const char* mode;
        const char* failure;
    } cases[] = {
        {"word", "trapping instruction that is not a byte IN/OUT at 0x"},
        {"outside", "OUT to port 0394 outside the board's four ports at 0x"},
        {"cli", "trapping instruction that is not a byte IN/OUT at 0x"},
        {"crash", "SIGSEGV (crash) at 0x"},
        {"fork", "the program called "},
        {"exec", "the program called execve"},
    };
    // Failures are compared by prefix because the address and code bytes that follow vary with the
    // build. The fork row stops before the call's name, since the C library may make fork out of
    // another system call.
    for (const auto& c : cases) {
        TrapReport report = run_trapped(probe(c.mode));
        EXPECT_EQ(report.status, kTrapFailure) << c.mode;
        EXPECT_TRUE(report.failure.starts_with(c.failure)) << c.mode << ": " << report.failure;
    }
    // 66 is the operand-size prefix and EF is OUT to DX, together the word-wide outw; FA below is
    // cli.
    EXPECT_NE(run_trapped(probe("word")).failure.find(": 66 ef"), std::string::npos);
    EXPECT_NE(run_trapped(probe("cli")).failure.find(": fa"), std::string::npos);
}

} // namespace
} // namespace jex::porttrap
