// A privileged install run by an ordinary user, under the port trap: only a port map root lists
// in /etc/jexlogic/ports is ever asked for, and nothing the user controls (the environment,
// the terminal description, decoders, other programs) is reached before every right is gone,
// or ever reaches the ports granted. Needs root: to start a program as a set-user-ID install
// runs, to give a copy a file capability and to show the program a ports list.
#include <sys/capability.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "tests/porttrap/trap_session.h"
#include "tests/support/fixtures.h"

namespace jex::porttrap_test {
namespace {

using e2e::TerminalSession;

// Kept as text because it serves both as a trap argument and as part of the id strings compared
// with /proc. The numeric list_owner 65534 in the cases below has to stay the same id.
constexpr const char* kUser = "65534";
constexpr const char* kRefusal = "CAN NOT ACCESS BOARD PORTS - PRESS ANY KEY";

// Each test gets a new fixture, so scratch folder and run records are not shared between tests. A
// skip in SetUp also keeps the test body from running.
class PortTrapPrivilegedRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to start the program as another user";
        if (!ports_list_can_be_shown()) GTEST_SKIP() << "no mount namespace with /etc overlaid here";
        // The program runs as another user than the owner of this folder, and needs search
        // permission on it to reach the files inside.
        chmod(scratch.path().c_str(), 0755);
    }
    std::string path(const char* name) const { return (scratch.path() / name).string(); }
    // The list, owned by root, mode 0644 unless said otherwise.
    void write_list(const std::string& text, mode_t mode = 0644, uid_t owner = 0) {
        // Mode and owner are set explicitly after writing, so the umask has no say in them. A
        // failed ASSERT here leaves only this helper; the calling test goes on with its failure
        // recorded.
        scratch.write_file("ports", text);
        ASSERT_EQ(chmod(path("ports").c_str(), mode), 0);
        ASSERT_EQ(chown(path("ports").c_str(), owner, owner), 0);
    }
    // Must stay declared before run, whose initializer calls scratch.path(); members are built in
    // the order of declaration.
    jex::testing::ScratchDir scratch;
    RunDir run{scratch.path()};
};

// The diagnostics to the menu (telling what start-up said), then the attack of the review: the
// port test writes 0E to port A, then F10.
std::vector<std::string> start_and_write_port_a(const e2e::LaunchOptions& options) {
    TerminalSession term(options);
    // Start-up may end in either of two screens, the menu or the refusal, and both end the wait.
    // Which one came decides whether anything is told.
    EXPECT_TRUE(term.wait_until([&] { return diagnostics_menu_shown(term) || term.row(0) == kRefusal; }, kTrappedTimeout))
        << term.text();
    std::vector<std::string> told;
    if (term.row(0) == kRefusal) {
        // The result is ignored on purpose: a refusal without a reason leaves row 1 empty, and
        // told then holds an empty second string. Both rows are read before the key that dismisses
        // the notice.
        term.wait_until([&] { return !term.row(1).empty(); }, 2s); // the line of why, where there is one
        told = {term.row(0), term.row(1)};
        term.type(" ");
    }
    EXPECT_TRUE(term.wait_until([&] { return diagnostics_menu_shown(term); }, kTrappedTimeout)) << term.text();
    // The same keys are sent whether or not the ports were granted. A granted run must therefore
    // leave "W 0390 <- 0e" in the trace, while a refused run must leave the trace empty although
    // the write was asked for.
    term.function_key(7);
    EXPECT_TRUE(term.wait_for_text("8 - exit", kTrappedTimeout)) << term.text();
    term.type("1");
    EXPECT_TRUE(term.wait_for_text("Hex value to output", kTrappedTimeout)) << term.text();
    term.type("0e\r");
    EXPECT_TRUE(term.wait_for_text("0e to port", kTrappedTimeout)) << term.text();
    term.type("8");
    // The text "8 - exit" must be gone as well, so that F10 goes to the diagnostics menu and not
    // to the port test.
    EXPECT_TRUE(term.wait_until([&] { return diagnostics_menu_shown(term) && term.text().find("8 - exit") == std::string::npos; },
                                kTrappedTimeout))
        << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(kTrappedTimeout), 0);
    return told;
}

// Whole lines are kept in the order they were recorded, so a comparison also covers the order
// between ioperm and iopl. Requests that give a port back, such as "ioperm 03fe 1 0", are listed
// too.
std::vector<std::string> port_requests(const RunDir& run) {
    std::vector<std::string> requests;
    for (const auto& line : read_lines(run.events()))
        if (line.starts_with("ioperm ") || line.starts_with("iopl ")) requests.push_back(line);
    return requests;
}

TEST_F(PortTrapPrivilegedRun, OnlyAPortMapRootListsIsAskedFor) {
    const std::vector<std::string> granted_390 = {"ioperm 0390 1 1", "ioperm 0391 1 1", "ioperm 0392 1 1", "ioperm 0393 1 1"};
    struct Case {
        const char* name;
        const char* config;      // base and spacing lines
        const char* list;        // nullptr: no list at all
        mode_t list_mode;
        uid_t list_owner;
        std::vector<std::string> trap_args;
        // An empty list means the kernel must not be asked at all. With --ioperm-limit 400, base
        // 3fe gets 03fe and 03ff but not 0400 and 0401; the two granted ports are then given back
        // with a final 0, and no iopl may follow.
        std::vector<std::string> requests;
        // Also selects the checks: with a text, the refusal and an empty trace are expected; with
        // nullptr, no notice and the write to port A.
        const char* why;         // nullptr: granted
    } cases[] = {
        {"a listed map", "390\n1\n", "# the board\n390 1\n", 0644, 0, {}, granted_390, nullptr},
        {"the reset register", "cf9\n1\n", "390 1\n", 0644, 0, {}, {}, "BASE CF9 SPACING 1 IS NOT LISTED IN /etc/jexlogic/ports"},
        {"the CMOS clock", "70\n1\n", "390 1\n", 0644, 0, {}, {}, "BASE 70 SPACING 1 IS NOT LISTED IN /etc/jexlogic/ports"},
        {"the keyboard controller", "60\n4\n", "390 1\n", 0644, 0, {}, {}, "BASE 60 SPACING 4 IS NOT LISTED IN /etc/jexlogic/ports"},
        {"a listed base at another spacing", "390\n2\n", "390 1\n300 2\n", 0644, 0, {}, {},
         "BASE 390 SPACING 2 IS NOT LISTED IN /etc/jexlogic/ports"},
        {"no list", "390\n1\n", nullptr, 0, 0, {}, {}, "/etc/jexlogic/ports: MISSING"},
        {"a list the user owns", "390\n1\n", "390 1\n", 0644, 65534, {}, {}, "/etc/jexlogic/ports: NOT OWNED BY ROOT"},
        {"a list anyone may write", "390\n1\n", "390 1\n", 0666, 0, {}, {}, "/etc/jexlogic/ports: WRITABLE BY OTHERS THAN ROOT"},
        {"a kernel that grants ports above 3FF only with all others", "3fe\n1\n", "3fe 1\n", 0644, 0, {"--ioperm-limit", "400"},
         {"ioperm 03fe 1 1", "ioperm 03ff 1 1", "ioperm 0400 1 1", "ioperm 0401 1 1", "ioperm 03fe 1 0", "ioperm 03ff 1 0"},
         "THIS KERNEL GRANTS PORTS ABOVE 3FF ONLY WITH EVERY OTHER PORT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch.write_file("JEXLOGIC.CFG", std::string(c.config) + "40.0\n16\n");
        // Clears the list of the case before, so that "no list" really finds none and no mode or
        // owner carries over. Removing a file that does not exist is not an error here.
        std::filesystem::remove(path("ports"));
        if (c.list) write_list(c.list, c.list_mode, c.list_owner);
        std::vector<std::string> args = {"--set-user-id-from", kUser, "--ports-list", path("ports")};
        args.insert(args.end(), c.trap_args.begin(), c.trap_args.end());
        const std::vector<std::string> told = start_and_write_port_a(trapped(JEX_DIAGNOSTICS_HW_PATH, run, args));
        EXPECT_EQ(port_requests(run), c.requests);
        EXPECT_TRUE(events(run, "failure ").empty()) << read_file(run.events());
        if (c.why) {
            EXPECT_EQ(told, (std::vector<std::string>{kRefusal, c.why}));
            EXPECT_EQ(read_file(run.trace()), "") << "no port touched";
        } else {
            // The message is evaluated only if the check fails, and then told has a first element;
            // front() is not called on an empty vector.
            EXPECT_TRUE(told.empty()) << told.front();
            EXPECT_NE(read_file(run.trace()).find("W 0390 <- 0e"), std::string::npos);
        }
    }
}

// A file capability is a raised right as well: the same list applies.
TEST_F(PortTrapPrivilegedRun, AFileCapabilityInstallAsksOnlyForListedPorts) {
    // A file capability belongs to the file itself, so it is put on a copy and the built program
    // stays as it was.
    const std::filesystem::path copy = scratch.path() / "diagnostics";
    std::filesystem::copy_file(JEX_DIAGNOSTICS_HW_PATH, copy);
    chmod(copy.c_str(), 0755);
    // "ep" puts the capability in the permitted and effective sets, so it is in force from exec
    // on. It is set after the copy is written, because writing to a file removes its capabilities.
    cap_t caps = cap_from_text("cap_sys_rawio=ep");
    const int set = cap_set_file(copy.c_str(), caps);
    cap_free(caps);
    if (set != 0) GTEST_SKIP() << "no file capabilities on " << scratch.path();
    write_list("390 1\n");
    scratch.write_file("JEXLOGIC.CFG", "cf9\n1\n40.0\n16\n");
    const auto told = start_and_write_port_a(trapped(copy.string(), run, {"--user", kUser, "--ports-list", path("ports")}));
    EXPECT_EQ(told, (std::vector<std::string>{kRefusal, "BASE CF9 SPACING 1 IS NOT LISTED IN /etc/jexlogic/ports"}));
    EXPECT_TRUE(port_requests(run).empty());
    EXPECT_EQ(read_file(run.trace()), "");
}

// The program the trap started (the trap's only child) and the rights the kernel shows for it.
std::map<std::string, std::string> rights_of_program(const TerminalSession& term) {
    const std::string trap = std::to_string(term.pid());
    std::ifstream children("/proc/" + trap + "/task/" + trap + "/children");
    pid_t program = 0;
    children >> program;
    std::map<std::string, std::string> rights;
    std::ifstream status("/proc/" + std::to_string(program) + "/status");
    for (std::string line; std::getline(status, line);) {
        const std::size_t colon = line.find(':');
        const std::string name = line.substr(0, colon);
        if (name != "Uid" && name != "Gid" && !name.starts_with("Cap")) continue;
        std::string value;
        for (char ch : line.substr(colon + 1)) value += ch == '\t' ? ' ' : ch;
        rights[name] = value.substr(value.find_first_not_of(' '));
    }
    return rights;
}

// Call it while the program waits at a prompt, since it reads the live process. The four ids are
// real, effective, saved and filesystem; a saved id of 0 would let the program become root again.
// The bounding set counts too, as it limits what a later exec could gain.
void expect_no_right_left(const TerminalSession& term, const char* prompt) {
    SCOPED_TRACE(prompt);
    const std::string user = std::string(kUser) + " " + kUser + " " + kUser + " " + kUser;
    auto rights = rights_of_program(term);
    EXPECT_EQ(rights["Uid"], user);
    EXPECT_EQ(rights["Gid"], user);
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb"}) EXPECT_EQ(rights[set], "0000000000000000") << set;
}

// A terminal description of the user's own, decoders, Python paths, preloaded libraries and a
// tmux to ask: the analyzer shows its prompts with no right left, opens the description only
// once every right is gone, loads no decoder and starts no program.
TEST_F(PortTrapPrivilegedRun, NothingOfTheUsersRunsOrOpensBeforeTheDrop) {
    // The list names 390 while the configuration asks for cf9, so start-up stops at the refusal,
    // which gives a first prompt at which to look at the rights.
    write_list("390 1\n");
    scratch.write_file("JEXLOGIC.CFG", "cf9\n1\n40.0\n16\n"); // asks for the reset register
    std::filesystem::create_directories(scratch.path() / "terminfo/x");
    for (const char* system : {"/lib/terminfo/x/xterm-256color", "/usr/share/terminfo/x/xterm-256color"})
        if (std::filesystem::exists(system)) std::filesystem::copy_file(system, scratch.path() / "terminfo/x/xterm-256color");
    // The count of terminfo opens at the end depends on this copy, so the test stops if no system
    // folder supplied one.
    ASSERT_TRUE(std::filesystem::exists(scratch.path() / "terminfo/x/xterm-256color"));
    std::filesystem::create_directories(scratch.path() / "decoders/uart");
    // Both decoder files leave a marker file when run, and its absence is checked after exit.
    // pd.py is also named by PYTHONSTARTUP, so a started Python interpreter could leave the same
    // marker.
    scratch.write_file("decoders/uart/__init__.py", "open('" + path("decoder-ran") + "', 'w')\n");
    scratch.write_file("decoders/uart/pd.py", "open('" + path("decoder-ran") + "', 'w')\n");
    auto options = trapped(JEX_ANALYZER_HW_PATH, run, {"--set-user-id-from", kUser, "--ports-list", path("ports")});
    options.env = {{"TERMINFO", path("terminfo")},       {"SIGROKDECODE_DIR", path("decoders")}, {"PYTHONPATH", path("decoders")},
                   {"PYTHONSTARTUP", path("decoders/uart/pd.py")}, {"LD_LIBRARY_PATH", path("decoders")},
                   {"TMUX", "/tmp/porttrap-no-such-tmux,1,0"}};
    TerminalSession term(options);
    ASSERT_TRUE(term.wait_for_row(0, kRefusal, kTrappedTimeout)) << term.text();
    expect_no_right_left(term, "the refusal");
    term.type(" ");
    ASSERT_TRUE(term.wait_until([&] { return analyzer_menu_shown(term); }, kTrappedTimeout)) << term.text();
    expect_no_right_left(term, "the main menu");
    term.function_key(5);
    ASSERT_TRUE(term.wait_for_text("CLOCK", kTrappedTimeout)) << term.text();
    term.type("d");
    ASSERT_TRUE(term.wait_for_text("decoding is off in a privileged run (jexcap decode works) - press any key", kTrappedTimeout))
        << term.text();
    expect_no_right_left(term, "the decoding notice");
    term.type(" ");
    term.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(term.wait_until([&] { return analyzer_menu_shown(term); }, kTrappedTimeout)) << term.text();
    term.function_key(10);
    EXPECT_EQ(term.wait_exit(kTrappedTimeout), 0) << read_file(run.events());

    // The records are read after the program has exited, so they cover the whole session, shutdown
    // included.
    EXPECT_TRUE(events(run, "failure ").empty()) << "no program started, nothing crashed";
    EXPECT_TRUE(port_requests(run).empty());
    EXPECT_FALSE(std::filesystem::exists(path("decoder-ran")));
    // The expected end of an open event: the four ids of the user, then an empty effective set. As
    // events() strips "open ", each entry starts with the path and ends with the rights held at
    // that moment.
    const std::string dropped = std::string("uid ") + kUser + " " + kUser + " " + kUser + " " + kUser + " capeff 0000000000000000";
    int terminfo_opens = 0;
    for (const auto& open : events(run, "open ")) {
        EXPECT_EQ(open.find("decoders"), std::string::npos) << open;
        EXPECT_EQ(open.find("jexlogic_decode"), std::string::npos) << open;
        if (open.starts_with(path("terminfo"))) {
            ++terminfo_opens;
            EXPECT_TRUE(open.ends_with(dropped)) << open;
        }
    }
    // Without this the loop would also pass if the description had never been opened, and would
    // say nothing about when the rights were dropped.
    EXPECT_GT(terminfo_opens, 0) << "the user's terminal description is read, with the user's rights alone";
}

} // namespace
} // namespace jex::porttrap_test
