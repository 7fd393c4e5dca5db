// The rights of a hardware install, seen by the kernel (/proc/PID/status, read by the trap): the
// configuration and the ports list opened with the user's own rights, the raised right back for
// the port request alone, every other file opened once every right is gone, and nothing left in
// any capability set once start-up is over, granted or refused. Needs root, to start the program
// as a set-user-ID install would run, to give a copy a file capability and to show it a ports
// list.
#include <algorithm>

#include <sys/capability.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/porttrap/trap_session.h"
#include "tests/support/fixtures.h"

namespace jex::porttrap_test {
namespace {

using e2e::TerminalSession;

constexpr const char* kUser = "65534";
constexpr const char* kNoCapabilities = "0000000000000000";
constexpr const char* kSysRawio = "0000000000020000";

// Start-up (a key for a notice), the menu's clock row, an acquisition so that the ports are used
// after start-up (not on refused ports: a floating bus never stops recording), F10.
std::string clock_row_at_start(e2e::LaunchOptions options, const RunDir& run, bool acquire = true) {
    options.capture_raw = true;
    TerminalSession term(options);
    EXPECT_TRUE(term.wait_until([&] { return analyzer_menu_shown(term) || term.text().find("PRESS ANY KEY") != std::string::npos; },
                                kTrappedTimeout))
        << term.text();
    if (!analyzer_menu_shown(term)) term.type(" ");
    EXPECT_TRUE(term.wait_until([&] { return analyzer_menu_shown(term); }, kTrappedTimeout)) << term.text();
    std::string row = term.row(8);
    if (acquire) {
        term.function_key(4);
        EXPECT_TRUE(wait_for_acquisition(term, 1)) << term.text();
        EXPECT_TRUE(term.wait_until([&] { return analyzer_menu_shown(term); }, kTrappedTimeout)) << term.text();
    }
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(kTrappedTimeout), 0) << read_file(run.events());
    return row;
}

std::string first(const std::vector<std::string>& lines) { return lines.empty() ? "<none>" : lines.front(); }

// Files the program itself opens, as opposed to the dynamic loader's libraries.
bool opened_by_the_program(const std::string& open_event) {
    return open_event.find(".so") == std::string::npos;
}

void expect_nothing_left(const RunDir& run, const std::string& when, const std::string& user, bool bounding_emptied) {
    SCOPED_TRACE(when);
    EXPECT_EQ(events(run, when + " Uid "), std::vector<std::string>{user + " " + user + " " + user + " " + user});
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
        EXPECT_EQ(events(run, when + " " + set + " "), std::vector<std::string>{kNoCapabilities}) << set;
    if (bounding_emptied) {
        EXPECT_EQ(events(run, when + " CapBnd "), std::vector<std::string>{kNoCapabilities});
    }
}

class PortTrapPrivileges : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to start the program as another user";
        chmod(scratch.path().c_str(), 0755);
        scratch.write_file("ports", "390 1\n");
        chmod(list().c_str(), 0644);
    }
    std::string list() const { return (scratch.path() / "ports").string(); }
    jex::testing::ScratchDir scratch;
    RunDir run{scratch.path()};
};

// Root itself (sudo): the configuration is read with no capability effective, and start-up
// leaves root without any, the bounding set included.
TEST_F(PortTrapPrivileges, RootKeepsNoCapabilityGrantedOrRefused) {
    scratch.write_file("JEXLOGIC.CFG", "390\n1\n40.0\n16\n");
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "granted");
        std::vector<std::string> args;
        if (refused) args.push_back("--refuse");
        clock_row_at_start(trapped(JEX_ANALYZER_HW_PATH, run, args), run, !refused);
        for (const auto& open : events(run, "open "))
            if (opened_by_the_program(open)) {
                EXPECT_TRUE(open.ends_with(std::string("capeff ") + kNoCapabilities)) << open;
            }
        EXPECT_EQ(first(events(run, "request CapEff ")), kSysRawio);
        if (!refused) expect_nothing_left(run, "started", "0", true);
        expect_nothing_left(run, "exit", "0", true);
    }
}

// A set-user-ID root install started by an ordinary user: JEXLOGIC.CFG is opened as that user, so
// a link to a file only root may read gives the notice and the defaults, while the user's own
// file is read. Root comes back for the port request only; the terminal description and
// everything after it are opened with every id the user's.
TEST_F(PortTrapPrivileges, SetUserIdInstallOpensFilesAsTheUser) {
    if (!ports_list_can_be_shown()) GTEST_SKIP() << "no mount namespace with /etc overlaid here";
    scratch.write_file("secret", "390\n1\n12.5\n16\n");
    chmod((scratch.path() / "secret").c_str(), 0600);
    struct Case {
        const char* name;
        bool linked_to_secret;
        const char* clock_row;
    } cases[] = {
        {"link to a file only root may read", true, "clock  20.00 Mhz  0.050 uSec"},
        {"the user's own file", false, "clock   6.25 Mhz  0.160 uSec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(scratch.path() / "JEXLOGIC.CFG");
        if (c.linked_to_secret)
            std::filesystem::create_symlink(scratch.path() / "secret", scratch.path() / "JEXLOGIC.CFG");
        else
            scratch.write_file("JEXLOGIC.CFG", "390\n1\n12.5\n16\n");
        auto options = trapped(JEX_ANALYZER_HW_PATH, run,
                               {"--set-user-id-from", kUser, "--config", (scratch.path() / "secret").string(), "--ports-list", list()});
        EXPECT_TRUE(clock_row_at_start(options, run).ends_with(c.clock_row));

        const std::string aside = std::string("uid ") + kUser + " " + kUser + " 0 " + kUser + " capeff " + kNoCapabilities;
        const std::string dropped = std::string("uid ") + kUser + " " + kUser + " " + kUser + " " + kUser + " capeff " + kNoCapabilities;
        std::vector<std::string> config_opens = events(run, "open JEXLOGIC.CFG ");
        EXPECT_EQ(config_opens, std::vector<std::string>{aside});
        // Before the drop only the configuration and the ports list, folder by folder.
        const std::vector<std::string> before_drop = {"JEXLOGIC.CFG", "/", "etc", "jexlogic", "ports"};
        bool terminfo_read = false;
        for (const auto& open : events(run, "open "))
            if (opened_by_the_program(open)) {
                const std::string path = open.substr(0, open.find(" uid "));
                const bool early = std::find(before_drop.begin(), before_drop.end(), path) != before_drop.end();
                EXPECT_TRUE(open.ends_with(early ? aside : dropped)) << open;
                terminfo_read = terminfo_read || path.find("terminfo") != std::string::npos;
            }
        EXPECT_TRUE(terminfo_read);
        EXPECT_EQ(first(events(run, "request Uid ")), std::string(kUser) + " 0 0 0");
        EXPECT_EQ(first(events(run, "request CapEff ")), kSysRawio);
        expect_nothing_left(run, "started", kUser, true);
    }
}

// A copy with cap_sys_rawio as file capability, run by an ordinary user: the capability is in
// force as the program starts, off while files are opened, on for the request, gone afterwards.
// The bounding set stays: shrinking it takes CAP_SETPCAP, which such an install does not have.
TEST_F(PortTrapPrivileges, FileCapabilityIsEffectiveForThePortRequestOnly) {
    if (!ports_list_can_be_shown()) GTEST_SKIP() << "no mount namespace with /etc overlaid here";
    std::filesystem::path copy = scratch.path() / "analyzer";
    std::filesystem::copy_file(JEX_ANALYZER_HW_PATH, copy);
    chmod(copy.c_str(), 0755);
    cap_t caps = cap_from_text("cap_sys_rawio=ep");
    int set = cap_set_file(copy.c_str(), caps);
    cap_free(caps);
    if (set != 0) GTEST_SKIP() << "no file capabilities on " << scratch.path();
    scratch.write_file("JEXLOGIC.CFG", "390\n1\n40.0\n16\n");

    EXPECT_TRUE(clock_row_at_start(trapped(copy.string(), run, {"--user", kUser, "--ports-list", list()}), run)
                    .ends_with("clock  20.00 Mhz  0.050 uSec"));
    std::vector<std::string> opens = events(run, "open ");
    ASSERT_FALSE(opens.empty());
    EXPECT_TRUE(opens.front().ends_with(std::string("capeff ") + kSysRawio)) << "in force at exec: " << opens.front();
    for (const auto& open : opens)
        if (opened_by_the_program(open)) {
            EXPECT_TRUE(open.ends_with(std::string("capeff ") + kNoCapabilities)) << open;
        }
    EXPECT_EQ(first(events(run, "request CapEff ")), kSysRawio);
    expect_nothing_left(run, "started", kUser, false);
    expect_nothing_left(run, "exit", kUser, false);
}

} // namespace
} // namespace jex::porttrap_test
