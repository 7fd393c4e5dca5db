// The port interface test against the trace bus: keys, echoes and the exact port accesses.
#include <string>

#include "board/board_config.h"
#include "board/registers.h"
#include "console/key_codes.h"
#include "diagnostics/port_test.h"
#include "tests/diagnostics/diag_support.h"
#include "tests/support/fixtures.h"

namespace jex::testing {
namespace {

using ports::R;
using ports::TraceEntry;
using ports::W;
namespace diag = jex::diagnostics;

const std::vector<std::string> kChoiceLines = {"1 - output A", "2 - output B",     "3 - output C", "4 - output CNTRL",
                                               "5 - input A",  "6 - input B",      "7 - input C",  "8 - exit"};

class PortTestTest : public ConsoleTest {
protected:
    // Keys, then typed text, then the leaving 8.
    void run(const std::string& typed) {
        console.type(typed);
        console.type("8");
        diag::port_test();
    }
    std::vector<std::string> lines() const { return screen_lines(console.text()); }
};

TEST_F(PortTestTest, EightLeavesAtOnce) {
    run("");
    EXPECT_EQ(lines(), kChoiceLines);
    EXPECT_TRUE(bus.trace.empty());
    EXPECT_EQ(console.keys_left(), 0u);
}

// Characters outside 1..8, extended keys included, are dropped without a trace on the screen.
TEST_F(PortTestTest, OtherKeysPrintNothing) {
    console.push_keys({key::from_char('0'), key::from_char('9'), key::from_char('a'), key::from_char('Z'),
                       key::Esc, key::Enter, key::F1, key::F7, key::F8, key::F10, key::Home});
    run("");
    EXPECT_EQ(lines(), kChoiceLines);
    EXPECT_TRUE(bus.trace.empty());
}

TEST_F(PortTestTest, OutputEchoesAllDigitsAndWritesLowByte) {
    run("11ff\n");
    auto l = lines();
    ASSERT_GE(l.size(), 11u);
    EXPECT_EQ(l[8], "1 - Hex value to output  1ff");
    EXPECT_EQ(l[9], "1ff to port 0390");
    EXPECT_EQ(bus.trace, (std::vector<TraceEntry>{W(0x390, 0xFF)}));
}

// Every key reaches its port; addresses print with four digits even when they are short.
TEST_F(PortTestTest, EachKeyReachesItsPort) {
    board_ports = {0x0030, 0x0032, 0x0034, 0x0036};
    struct Case {
        const char* typed;
        const char* echo;
        TraceEntry access;
    };
    const Case cases[] = {
        {"1a\n", "0a to port 0030", W(0x30, 0x0A)}, {"2b\n", "0b to port 0032", W(0x32, 0x0B)},
        {"3c\n", "0c to port 0034", W(0x34, 0x0C)}, {"482\n", "82 to port 0036", W(0x36, 0x82)},
        {"5", "3c from port 0030", R(0x30, 0x3C)},  {"6", "3c from port 0032", R(0x32, 0x3C)},
        {"7", "3c from port 0034", R(0x34, 0x3C)},
    };
    for (const Case& c : cases) {
        console.screen().clear();
        bus.clear();
        bus.fallback = 0x3C;
        ControlByte = 0x55;
        StrobeByte = 0xAA;
        run(c.typed);
        auto l = lines();
        EXPECT_NE(std::find(l.begin(), l.end(), c.echo), l.end()) << c.typed;
        EXPECT_EQ(bus.trace, std::vector<TraceEntry>{c.access}) << c.typed;
        EXPECT_EQ(ControlByte, 0x55) << "shadows untouched";
        EXPECT_EQ(StrobeByte, 0xAA) << "shadows untouched";
    }
}

// A rejected entry writes the last value: the byte read, or 0 before anything this visit.
TEST_F(PortTestTest, RejectedEntryWritesPreviousValue) {
    bus.script_reads({0x5A});
    run("6" "2zz\n");
    auto l = lines();
    EXPECT_NE(std::find(l.begin(), l.end(), "5a from port 0391"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "5a to port 0391"), l.end());
    EXPECT_EQ(bus.trace, (std::vector<TraceEntry>{R(0x391, 0x5A), W(0x391, 0x5A)}));

    console.screen().clear();
    bus.clear();
    run("3-\n");
    EXPECT_EQ(bus.trace, (std::vector<TraceEntry>{W(0x392, 0x00)}));
    l = lines();
    EXPECT_NE(std::find(l.begin(), l.end(), "00 to port 0392"), l.end());
}

} // namespace
} // namespace jex::testing
