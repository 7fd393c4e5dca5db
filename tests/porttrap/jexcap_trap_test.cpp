// jexcap capture of the hardware build under the port trap: the captures are those F4 takes on a
// fresh simulated board, through exactly the four configured ports; a refusal ends it with 1 and
// touches nothing; the commands that need no board ask for no port; and in a set-user-ID install
// every file is opened as the user, with nothing left of the raised right once the ports are had,
// and only a port map root lists is asked for.
#include <unistd.h>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "analyzer/acquire/acquisition.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/capture/capture_format.h"
#include "board/board_config.h"
#include "board/registers.h"
#include "platform/screen/script_backend.h"
#include "platform/simboard/simboard.h"
#include "tests/porttrap/trap_session.h"
#include "tests/support/fixtures.h"

namespace jex::porttrap_test {
namespace {

constexpr const char* kNoCapabilities = "0000000000000000";

// F4 at this trigger and clock on a fresh simulated board, as F7 would save it.
std::string analyzer_capture(std::uint16_t pattern, std::uint16_t mask, std::int16_t code) {
    jex::testing::use_default_config();
    screen::ScriptBackend console;
    screen::install_console(&console);
    analyzer::set_start_values();
    set_trigger_duration_source(&analyzer::state.trigger_clocks);
    simboard::SimBoard board(board_config, board_ports);
    ports::install_bus(&board);
    board_init();
    analyzer::acquire(pattern, mask, code);
    ports::install_bus(nullptr);
    capture::CaptureImage image{40.0f, code, pattern, mask, 1, analyzer::state.first_valid, analyzer::state.last_valid, {}};
    image.samples = analyzer::state.samples;
    static capture::FileBytes bytes;
    capture::encode(image, bytes);
    return std::string(bytes.begin(), bytes.end());
}

std::optional<int> trapped_jexcap(const RunDir& run, std::vector<std::string> args, const std::vector<std::string>& trap_args = {}) {
    e2e::LaunchOptions options = trapped(JEX_JEXCAP_HW_PATH, run, trap_args);
    options.args.insert(options.args.end(), args.begin(), args.end());
    e2e::TerminalSession term(options);
    return term.wait_exit(kTrappedTimeout);
}

// The screen's text without its line breaks and blanks, for a message that wraps.
std::string squeezed(std::string text) {
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text;
}

std::set<std::string> touched_ports(const RunDir& run) {
    std::set<std::string> ports;
    for (const auto& line : read_lines(run.trace())) ports.insert(line.substr(2, 4));
    return ports;
}

class PortTrapJexcap : public ::testing::Test {
protected:
    void SetUp() override { scratch.write_file("JEXLOGIC.CFG", "390\n1\n40.0\n16\n"); }
    jex::testing::ScratchDir scratch;
    RunDir run{scratch.path()};
};

TEST_F(PortTrapJexcap, CapturesAsF4OnTheSimulatedBoardThroughTheFourPorts) {
    struct Case {
        std::vector<std::string> args;
        std::uint16_t pattern, mask;
        std::int16_t code;
    } cases[] = {
        {{"capture", "-o", "fast.cap"}, 0x00FF, 0x00FF, 7},
        {{"capture", "-o", "slow.cap", "--clock", "3", "--trigger", "0X1X XXXX"}, 0x007F, 0x005F, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[2]);
        ASSERT_EQ(trapped_jexcap(run, c.args), 0) << read_file(run.events());
        EXPECT_TRUE(read_file(scratch.path() / c.args[2]) == analyzer_capture(c.pattern, c.mask, c.code)) << "the capture differs";
        EXPECT_EQ(events(run, "ioperm "), (std::vector<std::string>{"0390 1 1", "0391 1 1", "0392 1 1", "0393 1 1"}));
        EXPECT_EQ(touched_ports(run), (std::set<std::string>{"0390", "0391", "0392", "0393"}));
    }
}

TEST_F(PortTrapJexcap, RefusedPortsEndTheCaptureWithOneAndAreNeverTouched) {
    e2e::LaunchOptions options = trapped(JEX_JEXCAP_HW_PATH, run, {"--refuse"});
    for (const char* arg : {"capture", "-o", "x.cap"}) options.args.emplace_back(arg);
    e2e::TerminalSession term(options);
    EXPECT_EQ(term.wait_exit(kTrappedTimeout), 1);
    const std::string told = "jexcap: capture: cannot access the board's ports 390, 391, 392, 393: the kernel refused them";
    EXPECT_NE(squeezed(term.text()).find(squeezed(told)), std::string::npos) << term.text();
    EXPECT_TRUE(read_lines(run.trace()).empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "x.cap"));
}

TEST_F(PortTrapJexcap, CommandsThatNeedNoBoardAskForNoPort) {
    ASSERT_EQ(trapped_jexcap(run, {"capture", "-o", "x.cap"}), 0);
    // A device (its library starts threads, which the trap does not follow) is seen by a usage
    // error found only after the rights are gone.
    const std::pair<std::vector<std::string>, int> commands[] = {
        {{"info", "x.cap"}, 0},
        {{"export", "x.cap", "-o", "x.vcd"}, 0},
        {{"capture", "--help"}, 0},
        {{"capture", "-o", "d.cap", "--driver", "demo", "--count", "0"}, 2},
    };
    for (const auto& [args, status] : commands) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        EXPECT_EQ(trapped_jexcap(run, args), status) << read_file(run.events());
        EXPECT_TRUE(events(run, "ioperm ").empty());
        EXPECT_TRUE(events(run, "iopl ").empty());
        EXPECT_TRUE(read_lines(run.trace()).empty());
        EXPECT_EQ(events(run, "exit CapPrm "), std::vector<std::string>{kNoCapabilities});
    }
}

// A set-user-ID install run by an ordinary user, with a ports list root keeps (shown by the trap
// as /etc/jexlogic/ports): the configuration is opened with the rights aside, the capture after
// every right is gone; a map the list does not hold is refused and never touched; no module
// loads, so a session file is refused before anything is armed.
class PortTrapJexcapPrivileged : public PortTrapJexcap {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to start the program as another user";
        if (!ports_list_can_be_shown()) GTEST_SKIP() << "no mount namespace with /etc overlaid here";
        PortTrapJexcap::SetUp();
        chmod(scratch.path().c_str(), 0777);
        scratch.write_file("ports", "390 1\n");
        chmod((scratch.path() / "ports").c_str(), 0644);
    }
    std::vector<std::string> as_user() const { return {"--set-user-id-from", "65534", "--ports-list", (scratch.path() / "ports").string()}; }
};

TEST_F(PortTrapJexcapPrivileged, OpensEveryFileAsTheUser) {
    ASSERT_EQ(trapped_jexcap(run, {"capture", "-o", "x.cap"}, as_user()), 0) << read_file(run.events());
    const std::string aside = "uid 65534 65534 0 65534 capeff " + std::string(kNoCapabilities);
    const std::string dropped = "uid 65534 65534 65534 65534 capeff " + std::string(kNoCapabilities);
    const std::vector<std::string> before_drop = {"JEXLOGIC.CFG", "/", "etc", "jexlogic", "ports"};
    bool capture_opened = false;
    for (const auto& open : events(run, "open ")) {
        if (open.find(".so") != std::string::npos) continue; // the dynamic loader's
        const std::string path = open.substr(0, open.find(" uid "));
        const bool early = std::find(before_drop.begin(), before_drop.end(), path) != before_drop.end();
        EXPECT_TRUE(open.ends_with(early ? aside : dropped)) << open;
        capture_opened = capture_opened || path == "x.cap";
    }
    EXPECT_TRUE(capture_opened);
    EXPECT_EQ(events(run, "started Uid "), std::vector<std::string>{"65534 65534 65534 65534"});
    EXPECT_EQ(events(run, "started CapPrm "), std::vector<std::string>{kNoCapabilities});
    EXPECT_TRUE(read_file(scratch.path() / "x.cap") == analyzer_capture(0x00FF, 0x00FF, 7));
}

TEST_F(PortTrapJexcapPrivileged, AnUnlistedMapIsRefusedAndASessionFileIsNotWritten) {
    struct Case {
        const char* config;
        std::vector<std::string> args;
        int status;
        const char* told;
    } cases[] = {
        {"cf9\n1\n40.0\n16\n", {"capture", "-o", "x.cap"}, 1, "BASE CF9 SPACING 1 IS NOT LISTED IN /etc/jexlogic/ports"},
        {"390\n1\n40.0\n16\n", {"capture", "-o", "x.sr"}, 2, "a privileged run loads no module"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        scratch.write_file("JEXLOGIC.CFG", c.config);
        e2e::LaunchOptions options = trapped(JEX_JEXCAP_HW_PATH, run, as_user());
        options.args.insert(options.args.end(), c.args.begin(), c.args.end());
        e2e::TerminalSession term(options);
        EXPECT_EQ(term.wait_exit(kTrappedTimeout), c.status);
        EXPECT_NE(squeezed(term.text()).find(squeezed(c.told)), std::string::npos) << term.text();
        EXPECT_TRUE(read_lines(run.trace()).empty());
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / c.args[2]));
    }
}

} // namespace
} // namespace jex::porttrap_test
