// The list of port maps a privileged run may ask for: what counts as a listed map, and which
// files and folders are not trusted to say so. The checks start at a folder of the test's own,
// built as /etc/jexlogic is meant to be (root's, and only root may change it).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/hardware/ports_list.h"
#include "tests/support/fixtures.h"

namespace jex {
namespace {

namespace fs = std::filesystem;
// Puts hardware::check_listed_ports in front of real files and judges the verdict by its listed
// flag and its reason text. Each case builds a good tree with build_tree and asks through check.
// The first test varies the list's text, the second spoils one part of a tree just accepted, and
// the third reads the list as another user. Changing owners and the effective user takes root, so
// the tests are skipped without it. kNobody is the user they change to.
constexpr uid_t kNobody = 65534;

class HardwareBusPortsList : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root to own the list as root does";
    }
    // <scratch>/top/etc/jexlogic/ports holding text, every part root's and mode 0755 / 0644.
    fs::path build_tree(const jex::testing::ScratchDir& scratch, const std::string& text) {
        const fs::path top = scratch.path() / "top";
        fs::create_directories(top / "etc/jexlogic");
        // Modes are set outright because create_directories is subject to the umask: with 0002 the
        // folders would come out 0775 and be refused as writable by the group.
        for (const fs::path& folder : {top, top / "etc", top / "etc/jexlogic"}) chmod(folder.c_str(), 0755);
        scratch.write_file("top/etc/jexlogic/ports", text);
        chmod((top / "etc/jexlogic/ports").c_str(), 0644);
        return top;
    }
    // The folder and the relative path go in separately, and the reasons expected below are the
    // two joined.
    hardware::PortsVerdict check(const fs::path& top, std::uint16_t base, std::int16_t spacing) {
        return hardware::check_listed_ports(port_map(base, spacing), top.c_str(), "etc/jexlogic/ports");
    }
};

// The base is read as hex, in either case and with or without 0x. The second list also has a
// comment, a blank line, a tab and a CR before the line feed.
TEST_F(HardwareBusPortsList, AMapCountsWhenALineNamesItsBaseAndSpacing) {
    // The last three lists hold numbers that would match if cut to 16 bits: -390 becomes FC70,
    // 10390 becomes 0390, and 40000 becomes 40000 - 65536 = -25536. They must count as unreadable
    // instead. Only the first bad line is told, and blank lines count in its number.
    struct Case {
        const char* text;
        std::uint16_t base;
        std::int16_t spacing;
        const char* reason; // nullptr: listed
    } cases[] = {
        {"390 1\n", 0x390, 1, nullptr},
        {"# the lab's boards\n\n  0x300\t2   # second board\r\n390 1\n", 0x300, 2, nullptr},
        {"400 -1\n", 0x400, -1, nullptr},
        {"fffe 1", 0xFFFE, 1, nullptr},
        {"390 1\n", 0xCF9, 1, "BASE CF9 SPACING 1 IS NOT LISTED IN %/etc/jexlogic/ports"},
        {"390 1\n", 0x390, 2, "BASE 390 SPACING 2 IS NOT LISTED IN %/etc/jexlogic/ports"},
        {"390 one\n390\n", 0x390, 1, "BASE 390 SPACING 1 IS NOT LISTED IN %/etc/jexlogic/ports (LINE 1 UNREADABLE)"},
        {"390 1 2\n", 0x390, 1, "BASE 390 SPACING 1 IS NOT LISTED IN %/etc/jexlogic/ports (LINE 1 UNREADABLE)"},
        {"\n-390 1\n", 0xFC70, 1, "BASE FC70 SPACING 1 IS NOT LISTED IN %/etc/jexlogic/ports (LINE 2 UNREADABLE)"},
        {"10390 1\n", 0x390, 1, "BASE 390 SPACING 1 IS NOT LISTED IN %/etc/jexlogic/ports (LINE 1 UNREADABLE)"},
        {"390 40000\n", 0x390, -25536, "BASE 390 SPACING -25536 IS NOT LISTED IN %/etc/jexlogic/ports (LINE 1 UNREADABLE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        jex::testing::ScratchDir scratch;
        const fs::path top = build_tree(scratch, c.text);
        const hardware::PortsVerdict verdict = check(top, c.base, c.spacing);
        EXPECT_EQ(verdict.listed, c.reason == nullptr);
        if (c.reason) {
            std::string expected = c.reason;
            // Each reason needs its %, which stands for the top folder: without one, find gives
            // npos and replace throws.
            expected.replace(expected.find('%'), 1, top.string());
            EXPECT_EQ(verdict.reason, expected);
        }
    }
}

// Anything the user could have made, or could change, does not count, and is told by name.
TEST_F(HardwareBusPortsList, OnlyRootsFileInRootsFoldersCounts) {
    // A spoil changes one thing and leaves the text good. Even the list grown to 70000 bytes still
    // starts with 390 1, so reading just its start would accept it.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const char* reason; // the path from top on, then what is wrong
    } cases[] = {
        {"the list is the user's", [](const fs::path& t) { chown((t / "etc/jexlogic/ports").c_str(), kNobody, kNobody); },
         "/etc/jexlogic/ports: NOT OWNED BY ROOT"},
        {"its group may write it", [](const fs::path& t) { chmod((t / "etc/jexlogic/ports").c_str(), 0664); },
         "/etc/jexlogic/ports: WRITABLE BY OTHERS THAN ROOT"},
        {"anyone may write it", [](const fs::path& t) { chmod((t / "etc/jexlogic/ports").c_str(), 0646); },
         "/etc/jexlogic/ports: WRITABLE BY OTHERS THAN ROOT"},
        {"its folder's group may write there", [](const fs::path& t) { chmod((t / "etc/jexlogic").c_str(), 0775); },
         "/etc/jexlogic: WRITABLE BY OTHERS THAN ROOT"},
        {"a folder above is the user's", [](const fs::path& t) { chown((t / "etc").c_str(), kNobody, kNobody); },
         "/etc: NOT OWNED BY ROOT"},
        {"anyone may write the top folder", [](const fs::path& t) { chmod(t.c_str(), 0777); }, ": WRITABLE BY OTHERS THAN ROOT"},
        {"the list is a link", [](const fs::path& t) {
             // The link leads to the same root-owned file, so only the link itself can be the
             // cause of the refusal.
             fs::rename(t / "etc/jexlogic/ports", t / "etc/jexlogic/real");
             fs::create_symlink("real", t / "etc/jexlogic/ports");
         }, "/etc/jexlogic/ports: A SYMBOLIC LINK"},
        {"its folder is a link", [](const fs::path& t) {
             fs::rename(t / "etc/jexlogic", t / "etc/real");
             fs::create_symlink("real", t / "etc/jexlogic");
         }, "/etc/jexlogic: NOT A FOLDER"},
        {"no list", [](const fs::path& t) { fs::remove(t / "etc/jexlogic/ports"); }, "/etc/jexlogic/ports: MISSING"},
        {"no folder", [](const fs::path& t) { fs::remove_all(t / "etc/jexlogic"); }, "/etc/jexlogic: MISSING"},
        {"a folder as the list", [](const fs::path& t) {
             fs::remove(t / "etc/jexlogic/ports");
             fs::create_directory(t / "etc/jexlogic/ports");
         }, "/etc/jexlogic/ports: NOT A PLAIN FILE"},
        {"a pipe as the list (never waited on)", [](const fs::path& t) {
             fs::remove(t / "etc/jexlogic/ports");
             // Opening a pipe to read normally blocks until a writer comes, and none does here, so
             // a check that waited would hang the test.
             mkfifo((t / "etc/jexlogic/ports").c_str(), 0644);
         }, "/etc/jexlogic/ports: NOT A PLAIN FILE"},
        {"a list over 64 KB", [](const fs::path& t) { fs::resize_file(t / "etc/jexlogic/ports", 70000); },
         "/etc/jexlogic/ports: TOO LONG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        jex::testing::ScratchDir scratch;
        const fs::path top = build_tree(scratch, "390 1\n");
        // Shows that the tree was accepted, so the refusal after spoil comes from that one change.
        ASSERT_TRUE(check(top, 0x390, 1).listed) << "before it is spoilt";
        c.spoil(top);
        const hardware::PortsVerdict verdict = check(top, 0x390, 1);
        EXPECT_FALSE(verdict.listed);
        EXPECT_EQ(verdict.reason, top.string() + c.reason);
    }
}

// The list is read with the rights the process holds: a privileged run reads it as its user.
TEST_F(HardwareBusPortsList, AListTheUserCannotReadDoesNotCount) {
    jex::testing::ScratchDir scratch;
    const fs::path top = build_tree(scratch, "390 1\n");
    // Mode 0600 still passes the owner and write rules, which leaves reading as the one thing that
    // fails.
    chmod((top / "etc/jexlogic/ports").c_str(), 0600);
    // Only the effective user changes. The real and saved ids stay root's, which is what lets
    // seteuid(0) succeed below.
    ASSERT_EQ(seteuid(kNobody), 0);
    const hardware::PortsVerdict verdict = check(top, 0x390, 1);
    // Root is taken back before the verdict is looked at, since the last check and the SetUp of
    // later tests need it.
    ASSERT_EQ(seteuid(0), 0);
    EXPECT_FALSE(verdict.listed);
    EXPECT_EQ(verdict.reason, top.string() + "/etc/jexlogic/ports: CAN NOT BE READ");
    EXPECT_TRUE(check(top, 0x390, 1).listed) << "root reads it";
}

} // namespace
} // namespace jex
