// Start-up order, the menu screen and its whole-word dispatch.
#include <string>

#include "board/board_config.h"
#include "board/registers.h"
#include "console/key_codes.h"
#include "diagnostics/diagnostics_state.h"
#include "diagnostics/main_menu.h"
#include "tests/diagnostics/diag_support.h"
#include "tests/support/fixtures.h"

namespace jex::testing {
namespace {

using ports::W;
namespace diag = jex::diagnostics;

class DiagnosticsMenuTest : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        dir.write_file(kConfigFileName, "390\n1\n40\n16\n");
        console.on_read = [this](const screen::ScriptBackend& c) { screens.push_back(c.text()); };
    }
    void run(std::initializer_list<std::uint16_t> keys) {
        console.push_keys(keys);
        diag::run_diagnostics(nullptr);
    }
    ScratchDir dir;
    std::vector<std::string> screens; // the screen at each key read
};

TEST_F(DiagnosticsMenuTest, MenuScreenMatchesGolden) {
    run({key::F10});
    ASSERT_EQ(screens.size(), 1u);
    expect_golden(screens[0], golden_path("menu.txt"));
    EXPECT_EQ(console.text(), screens[0]) << "F10 leaves the screen as it was";
}

TEST_F(DiagnosticsMenuTest, ResetTestLineAppearsBelowMenu) {
    bus.script_word(0x8000);
    run({key::F1, key::from_char('x'), key::F10});
    ASSERT_EQ(screens.size(), 3u);
    expect_golden(screens[1], golden_path("menu_after_f1.txt"));
}

// Start values, the configuration read before the backend is attached, then run mode.
TEST_F(DiagnosticsMenuTest, StartUpReadsConfigThenAttachesThenInitialisesBoard) {
    dir.write_file(kConfigFileName, "300\n1\n0\n8\n");
    diag::state = {7, 5, 0x12};
    static ports::TraceBus attached;
    static std::uint16_t cntrl_seen_at_attach;
    attached.clear();
    auto attach = [] {
        cntrl_seen_at_attach = board_ports.port_cntrl;
        ports::install_bus(&attached);
    };
    console.push_key(key::F10);
    diag::run_diagnostics(attach);

    EXPECT_EQ(cntrl_seen_at_attach, 0x303);
    EXPECT_TRUE(bus.trace.empty()) << "nothing before the backend is attached";
    EXPECT_EQ(attached.trace, (std::vector<ports::TraceEntry>{W(0x303, 0x82), W(0x300, 0x00), W(0x302, 0xFF)}));
    EXPECT_EQ(diag::state.trigger_clocks, 1);
    EXPECT_EQ(diag::state.panel_clock_code, 0);
    EXPECT_EQ(diag::state.xd_start, 0xFF);

    // load_trigger reads the program's own duration.
    diag::state.trigger_clocks = 2;
    load_trigger(0, 0xFF);
    EXPECT_TRUE(ControlByte & control::STCH);
    ports::install_bus(&bus);
}

TEST_F(DiagnosticsMenuTest, MissingConfigShowsNoticeThenMenuWithDefaults) {
    std::filesystem::remove(dir.path() / kConfigFileName);
    run({key::from_char(' '), key::F10});
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[0].find("CAN NOT OPEN CONFIG FILE"), std::string::npos);
    expect_golden(screens[1], golden_path("menu.txt"));
    EXPECT_EQ(bus.trace.front(), W(0x393, 0x82));
}

// Keys outside the table redraw the menu and touch nothing (F8 runs the extended tests).
TEST_F(DiagnosticsMenuTest, OtherKeysOnlyRedraw) {
    const std::uint16_t keys[] = {key::shift_function(1), key::ctrl_function(5), key::alt_function(7),
                                  key::shift_function(8), key::shift_function(10), key::F9, key::Esc, key::Enter,
                                  key::from_char('a'), key::from_char('1'), 0x3B31 /* F1 scan, char '1' */};
    for (std::uint16_t k : keys) {
        screens.clear();
        bus.clear();
        run({k, key::F10});
        EXPECT_EQ(bus.trace.size(), 3u) << "key " << std::hex << k << " reached the board";
        ASSERT_EQ(screens.size(), 2u);
        EXPECT_EQ(screens[0], screens[1]);
    }
}

// After F1..F5 and F8 exactly one read_char: the test's lines stay until that key, then the
// menu is drawn fresh for the next read_key. F8 first asks about the loopback plug.
TEST_F(DiagnosticsMenuTest, SelfTestsWaitForExactlyOneKey) {
    for (int n : {1, 2, 3, 4, 5, 8}) {
        screens.clear();
        if (n == 8) {
            console.key_waiting_delay = 1 << 30;  // the keys are typed ahead, not pressed during the tests
            run({key::F8, key::from_char('n'), key::from_char('x'), key::F10});
        } else {
            run({key::function(n), key::from_char('x'), key::F10});
        }
        const std::size_t wait = n == 8 ? 2 : 1;
        ASSERT_EQ(screens.size(), wait + 2) << "F" << n;
        EXPECT_NE(screens[wait].find("- press any key"), std::string::npos) << "F" << n;
        EXPECT_EQ(screens[wait + 1].find("- press any key"), std::string::npos) << "F" << n;
        EXPECT_EQ(console.keys_left(), 0u);
    }
}

TEST_F(DiagnosticsMenuTest, PanelAndPortTestReturnToMenuAtOnce) {
    run({key::F6, key::Esc, key::F7, key::from_char('8'), key::F10});
    ASSERT_EQ(screens.size(), 5u);
    EXPECT_EQ(screens[0], screens[2]) << "menu redrawn right after the panel";
    EXPECT_EQ(screens[0], screens[4]) << "menu redrawn right after the port test";
}

} // namespace
} // namespace jex::testing
