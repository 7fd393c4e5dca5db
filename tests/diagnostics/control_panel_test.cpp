// The control panel against the trace bus: what each key latches and what the page shows.
#include <string>

#include "board/registers.h"
#include "console/key_codes.h"
#include "diagnostics/control_panel.h"
#include "diagnostics/diagnostics_state.h"
#include "diagnostics/self_tests.h"
#include "tests/diagnostics/diag_support.h"
#include "tests/support/fixtures.h"

namespace jex::testing {
namespace {

using ports::Access;
using ports::TraceEntry;
using ports::W;
namespace diag = jex::diagnostics;

constexpr std::uint16_t A = 0x390, C = 0x392;

class ControlPanelTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        diag::set_start_values();
        set_trigger_duration_source(&diag::state.trigger_clocks);
        board_init();
        bus.clear();
        console.on_read = [this](const screen::ScriptBackend& c) { screens.push_back(c.text()); };
    }
    // Runs one visit with the keys given, Esc appended.
    void visit(std::initializer_list<std::uint16_t> keys) {
        screens.clear();
        console.push_keys(keys);
        console.push_key(key::Esc);
        diag::control_panel();
    }
    // The text after the label on the page shown at read n.
    std::string field(std::size_t n, const std::string& label) const {
        for (const auto& line : screen_lines(screens.at(n))) {
            auto at = line.find(label);
            if (at != std::string::npos) return line.substr(at + label.size());
        }
        return "<no " + label + ">";
    }
    std::vector<std::string> screens;
};

TEST_F(ControlPanelTest, PageMatchesGolden) {
    bus.script_word(0x1234); // data
    bus.script_word(0x8000); // address
    visit({});
    expect_golden(screens[0], golden_path("panel.txt"));
}

// F1 steps the panel's own code: 01 first, through 02 (reached nowhere else), back after eight.
TEST_F(ControlPanelTest, F1StepsClockCodeAndWraps) {
    visit({key::F1, key::F1, key::F1, key::F1, key::F1, key::F1, key::F1, key::F1});
    const char* shown[] = {"00", "01", "02", "03", "04", "05", "06", "07", "00"};
    for (std::size_t n = 0; n < 9; ++n) EXPECT_EQ(field(n, "S0,S1,S2 "), shown[n]) << n;
    std::vector<int> latched;
    for (std::size_t i = 0; i + 1 < bus.trace.size(); ++i)
        if (bus.trace[i].address == A && bus.trace[i + 1] == W(C, 0xEF)) latched.push_back(bus.trace[i].value);
    EXPECT_EQ(latched, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(diag::state.panel_clock_code, 0);
}

TEST_F(ControlPanelTest, F1ContinuesFromPanelCodeAfterATestStoppedTheClock) {
    visit({key::F1, key::F1, key::F1});
    bus.script_word(0x8000);
    diag::reset_test(); // leaves clock 0 latched
    visit({key::F1});
    EXPECT_EQ(field(0, "S0,S1,S2 "), "00");
    EXPECT_EQ(field(1, "S0,S1,S2 "), "04");
}

// Each line key flips its own bit in the shadow, latches the whole byte, and the page shows it.
TEST_F(ControlPanelTest, LineKeysFlipTheirBit) {
    struct Case {
        std::uint16_t key;
        const char* label;
        std::uint8_t control_bit; // 0: the SELF line of StrobeByte
    };
    const Case cases[] = {
        {key::F2, "STCH  ", control::STCH}, {key::F3, "DIR   ", control::DIR}, {key::F4, "WR*   ", control::WR_N},
        {key::F5, "TRIG  ", control::TRIG}, {key::F6, "MR*   ", control::MR_N}, {key::F10, "SELF ", 0},
    };
    for (const Case& c : cases) {
        board_init();
        bus.clear();
        visit({c.key, c.key});
        const std::string start = c.control_bit ? "0" : "1";
        const std::string flipped = c.control_bit ? "1" : "0";
        EXPECT_EQ(field(0, c.label), start) << c.label;
        EXPECT_EQ(field(1, c.label), flipped) << c.label;
        EXPECT_EQ(field(2, c.label), start) << c.label;
        // Entry reads (4 + 3 C writes, 4 reads), then the two key actions.
        std::vector<TraceEntry> actions(bus.trace.begin() + 11, bus.trace.end());
        if (c.control_bit)
            EXPECT_EQ(actions, (std::vector<TraceEntry>{W(A, c.control_bit), W(C, 0xEF), W(C, 0xFF),
                                                        W(A, 0x00), W(C, 0xEF), W(C, 0xFF)})) << c.label;
        else
            EXPECT_EQ(actions, (std::vector<TraceEntry>{W(C, 0x7F), W(C, 0xFF)}));
    }
}

// XDn: the typed value is shown in full, its low byte latched; a rejected entry latches the old
// value; each visit starts again at ff.
TEST_F(ControlPanelTest, XdEntry) {
    struct Case {
        const char* typed;
        const char* shown;
        std::uint8_t latched;
    };
    for (Case c : {Case{"123\n", "123", 0x23}, Case{"5a\n", "5a", 0x5A}, Case{"zz\n", "ff", 0xFF}, Case{"\n7\n", "07", 0x07}}) {
        screens.clear();
        console.push_key(key::F7);
        console.type(c.typed);
        console.push_key(key::Esc);
        bus.clear();
        diag::control_panel();
        EXPECT_EQ(field(0, "XDn  "), "ff") << c.typed;
        EXPECT_EQ(field(screens.size() - 1, "XDn  "), c.shown) << c.typed;
        EXPECT_NE(screens.at(1).find("enter value :"), std::string::npos);
        std::vector<TraceEntry> tail(bus.trace.end() - 3, bus.trace.end());
        EXPECT_EQ(tail, (std::vector<TraceEntry>{W(A, c.latched), W(C, 0xDF), W(C, 0xFF)})) << c.typed;
    }
    EXPECT_EQ(ControlByte, 0x00);
    EXPECT_EQ(StrobeByte, 0xFF);
}

// Only F8 and F9 read the board; other keys leave the old values on the page.
TEST_F(ControlPanelTest, OnlyF8AndF9Refresh) {
    bus.script_word(0x1111);
    bus.script_word(0x2222);
    bus.script_word(0x3333); // F8
    bus.script_word(0x4444); // F9
    visit({key::F6, key::F10, key::F2, key::F1, key::F8, key::F3, key::F9});
    for (std::size_t n = 0; n <= 4; ++n) {
        EXPECT_EQ(field(n, "data "), "1111") << n;
        EXPECT_EQ(field(n, "address "), "2222") << n;
    }
    EXPECT_EQ(field(5, "data "), "3333");
    EXPECT_EQ(field(6, "address "), "2222");
    EXPECT_EQ(field(7, "address "), "4444");
    int reads = 0;
    for (const auto& e : bus.trace) reads += e.kind == Access::read;
    EXPECT_EQ(reads, 8);
}

// Esc by its character alone; nothing is written on the way out.
TEST_F(ControlPanelTest, EscLeavesTheBoardAsItIs) {
    for (std::uint16_t esc : {key::Esc, std::uint16_t{0x001B}, std::uint16_t{0x4B1B}}) {
        board_init();
        screens.clear();
        console.push_keys({key::F1, key::F6, key::F4, key::F10});
        console.push_key(esc);
        diag::control_panel();
        std::size_t before = bus.trace.size();
        EXPECT_EQ(ControlByte, 0x01 | control::WR_N | control::MR_N) << std::hex << esc;
        EXPECT_EQ(StrobeByte, 0x7F);
        EXPECT_EQ(console.keys_left(), 0u);
        EXPECT_EQ(bus.trace.size(), before);
        diag::state.panel_clock_code = 0;
    }
}

} // namespace
} // namespace jex::testing
