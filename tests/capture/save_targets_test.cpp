// What a save does to the name it is given: it succeeds where opening the name for writing
// would, has the effect writing through it would have, and never waits on a pipe or terminal.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "analyzer/capture/capture_file.h"
#include "analyzer/capture/safe_file.h"
#include "capture_test_support.h"
#include "console/key_codes.h"

namespace jex::testing {
namespace {

namespace fs = std::filesystem;
using capture::SaveMethod;

// Sixteen bytes of text, so a file that still holds it cannot be taken for the probe's 16,896
// bytes of 0x5A.
constexpr const char* kOld = "an older capture";
// The usual number of the user 'nobody' on Linux, used here as a group number too.
constexpr uid_t kNobody = 65534;

// Uses lstat, so a symbolic link is described itself and not what it points to. A failed call is
// reported and gives an all-zero result, and the test runs on. The word struct is needed because
// the function stat hides the type of the same name.
struct stat status_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Feeds made-up file facts to the choice alone, with no file touched, and user 1000 as the one who
// saves. Each row but the terminal's changes one fact of the first row. The terminal differs from
// the character device above it only in the first flag, which turns in_place into refuse.
TEST(SaveMethod, ReplacesOnlyAFileAReplacementKeepsWhole) {
    struct Case {
        const char* what;
        mode_t type;
        nlink_t links;
        uid_t owner;
        capture::SaveTarget target;
        SaveMethod method;
    };
    const Case cases[] = {
        {"single link, ours, writable folder", S_IFREG, 1, 1000, {false, false, true}, SaveMethod::replace},
        {"second hard link", S_IFREG, 2, 1000, {false, false, true}, SaveMethod::in_place},
        {"someone else's file", S_IFREG, 1, 0, {false, false, true}, SaveMethod::in_place},
        {"an ACL or a label", S_IFREG, 1, 1000, {false, true, true}, SaveMethod::in_place},
        {"folder without write permission", S_IFREG, 1, 1000, {false, false, false}, SaveMethod::in_place},
        {"character device", S_IFCHR, 1, 1000, {false, false, true}, SaveMethod::in_place},
        {"block device", S_IFBLK, 1, 1000, {false, false, true}, SaveMethod::in_place},
        {"terminal", S_IFCHR, 1, 1000, {true, false, true}, SaveMethod::refuse},
        {"pipe", S_IFIFO, 1, 1000, {false, false, true}, SaveMethod::refuse},
        {"socket", S_IFSOCK, 1, 1000, {false, false, true}, SaveMethod::refuse},
    };
    for (const Case& c : cases) {
        // Starts from zero so that fields the table does not set have a known value. st_mode holds
        // type and permissions together, hence the 0644 joined to the type.
        struct stat info {};
        info.st_mode = c.type | 0644;
        info.st_nlink = c.links;
        info.st_uid = c.owner;
        EXPECT_EQ(capture::choose_save_method(info, c.target, 1000), c.method) << c.what;
    }
}

class SaveTargetTest : public CaptureTest {
protected:
    // Saves name, which must succeed without a word.
    void expect_saved(const fs::path& name) {
        // An earlier message left on the screen would count as a failure of this save. The text
        // searched for is the end shared by the open and the write failure, so either is caught.
        // Tests pass bare names and check under dir.path(), which needs the test folder to be the
        // current directory.
        console.screen().clear();
        analyzer::save_capture(name.c_str());
        EXPECT_EQ(console.text().find("PRESS ANY KEY"), std::string::npos) << name << ": " << console.text();
    }
    // Saves or loads name, which must fail with message and one whole keystroke (an extended key).
    void expect_refused(const fs::path& name, bool save, const char* message = "CAN NOT OPEN FILE - PRESS ANY KEY") {
        console.screen().clear();
        // The key is queued before the call because a failing save or load waits for one. That
        // none is left afterwards shows the message took it, so it cannot leak into the next
        // prompt.
        console.push_key(key::Down);
        if (save)
            analyzer::save_capture(name.c_str());
        else
            analyzer::load_capture(name.c_str());
        EXPECT_NE(console.text().find(message), std::string::npos) << name << ": " << console.text();
        EXPECT_EQ(console.keys_left(), 0u);
    }
};

// A rename over a.cap would leave b.cap on the old inode with the old bytes. The unchanged inode
// and the link count of 2 show that the shared file itself was rewritten.
TEST_F(SaveTargetTest, EveryHardLinkSeesTheSavedCapture) {
    dir.write_file("a.cap", kOld);
    fs::create_hard_link(dir.path() / "a.cap", dir.path() / "b.cap");
    const ino_t inode = status_of(dir.path() / "a.cap").st_ino;
    expect_saved("a.cap");
    EXPECT_EQ(read_bytes(dir.path() / "b.cap"), file_of_state());
    EXPECT_EQ(status_of(dir.path() / "a.cap").st_ino, inode);
    EXPECT_EQ(status_of(dir.path() / "b.cap").st_nlink, 2u);
}

TEST_F(SaveTargetTest, SymbolicLinksAreFollowedAsAWriteFollowsThem) {
    fs::create_directory(dir.path() / "store");
    dir.write_file("store/real.cap", kOld);
    // The target is relative to the folder of the link, so a temporary for it belongs in store,
    // not beside link.cap.
    fs::create_symlink("store/real.cap", dir.path() / "link.cap");
    expect_saved("link.cap");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.cap"));
    EXPECT_EQ(read_bytes(dir.path() / "store/real.cap"), file_of_state());
    EXPECT_EQ(entries(dir.path() / "store"), 1u) << "nothing left beside the file";

    // Opening a dangling link for writing creates the file it points to, and the save must do the
    // same. The link has to survive, and symlink_status checks that new.cap is a file in its own
    // right.
    fs::create_symlink("store/new.cap", dir.path() / "dangling.cap");
    expect_saved("dangling.cap");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.cap"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "store/new.cap")));
    EXPECT_EQ(read_bytes(dir.path() / "store/new.cap"), file_of_state());

    // Each link points to the other, so the name never resolves and an open fails. The save must
    // not take that as a free name and put a file over either link.
    fs::create_symlink("loop2.cap", dir.path() / "loop1.cap");
    fs::create_symlink("loop1.cap", dir.path() / "loop2.cap");
    expect_refused("loop1.cap", true);
    EXPECT_TRUE(fs::is_symlink(dir.path() / "loop1.cap"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "loop2.cap"));
}

// The old inode stays in use until the replacement takes its name, so the two numbers must differ.
// Mode 0640 is not what a new file gets under the common umask 022 (0644), so finding it shows
// that the mode was carried over.
TEST_F(SaveTargetTest, AFileOfOursIsReplacedWholeKeepingItsMode) {
    dir.write_file("ours.cap", kOld);
    ASSERT_EQ(::chmod("ours.cap", 0640), 0);
    const ino_t inode = status_of(dir.path() / "ours.cap").st_ino;
    expect_saved("ours.cap");
    const struct stat after = status_of(dir.path() / "ours.cap");
    EXPECT_NE(after.st_ino, inode) << "a replacement, not a rewrite";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(read_bytes(dir.path() / "ours.cap"), file_of_state());
    EXPECT_EQ(entries(dir.path()), 1u);
}

// A replacement would be a new file without the attribute, so the save has to write into the
// existing one. getxattr returns the length of the value, here the single byte 'x'.
TEST_F(SaveTargetTest, ExtendedAttributesStayWithTheFile) {
    dir.write_file("tagged.cap", kOld);
    if (::setxattr("tagged.cap", "user.jexlogic", "x", 1, 0) != 0) GTEST_SKIP() << "no user attributes on this file system";
    const ino_t inode = status_of(dir.path() / "tagged.cap").st_ino;
    expect_saved("tagged.cap");
    char value[4] = {};
    EXPECT_EQ(::getxattr("tagged.cap", "user.jexlogic", value, sizeof value), 1);
    EXPECT_EQ(status_of(dir.path() / "tagged.cap").st_ino, inode) << "written in place";
    EXPECT_EQ(read_bytes(dir.path() / "tagged.cap"), file_of_state());
}

// Root could replace this file, but the new one would then belong to root. Owner, group and mode
// must all come through the save unchanged.
TEST_F(SaveTargetTest, SomeoneElsesFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can save over another user's file it was given";
    dir.write_file("theirs.cap", kOld);
    ASSERT_EQ(::chown("theirs.cap", kNobody, kNobody), 0);
    ASSERT_EQ(::chmod("theirs.cap", 0600), 0);
    expect_saved("theirs.cap");
    const struct stat after = status_of(dir.path() / "theirs.cap");
    EXPECT_EQ(after.st_uid, kNobody);
    EXPECT_EQ(after.st_gid, kNobody);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(read_bytes(dir.path() / "theirs.cap"), file_of_state());
}

// Permissions bind only a user without root's rights: as root the checks run in a child that
// becomes 'nobody' on files prepared for it. Each check's number is the child's exit status.
TEST_F(SaveTargetTest, PermissionsDecideAsTheyDoForAWrite) {
    fs::create_directory(dir.path() / "open");
    fs::create_directory(dir.path() / "locked");
    dir.write_file("open/read_only.cap", kOld);
    dir.write_file("locked/writable.cap", kOld);
    ::chmod("open/read_only.cap", 0444);
    ::chmod("locked/writable.cap", 0666);
    const bool root = ::geteuid() == 0;
    if (root) {
        // The child must own the files and folders, or the permission bits for others would decide
        // instead of the owner's. The folder locked loses its write permission only after its file
        // has been made in it.
        for (const char* p : {"open", "open/read_only.cap", "locked", "locked/writable.cap"}) ASSERT_EQ(::chown(p, kNobody, kNobody), 0);
    }
    ::chmod("locked", 0555);
    const ino_t inode = status_of(dir.path() / "locked/writable.cap").st_ino;
    // The child gets a copy of the console and of the analyzer state. Its screen is lost to the
    // parent, so results come back as an exit status and as files. The parent's state is still the
    // one the child saved, which lets file_of_state() serve for the comparison below.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is no longer root, setgid would be denied.
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(99);
        // True only if the message appeared and the queued key was consumed. A plain result is
        // used because a failed EXPECT in the child would not reach the parent's test result.
        auto refused = [&](const char* name) {
            console.screen().clear();
            console.push_key(key::F1);
            analyzer::save_capture(name);
            return console.text().find("CAN NOT OPEN FILE - PRESS ANY KEY") != std::string::npos && console.keys_left() == 0;
        };
        // The folder is writable, so a rename over this file would work. Opening it for writing
        // would not, and that decides.
        if (!refused("open/read_only.cap")) _exit(1);
        if (!refused("locked/new.cap")) _exit(2);
        console.screen().clear();
        // No temporary can be made in locked, yet the file itself is writable, so the save must
        // succeed by writing in place.
        analyzer::save_capture("locked/writable.cap");
        if (console.text().find("PRESS ANY KEY") != std::string::npos) _exit(3);
        // _exit skips destructors and exit handlers, so the child neither cleans up the fixture
        // the parent still uses nor goes on to run the remaining tests.
        _exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod("locked", 0755);
    // The folder gets its write permission back before an assertion can leave the test, since
    // deleting what is in it needs that. WEXITSTATUS means something only after a normal exit, so
    // that is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 99) << "cannot become nobody here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check " << WEXITSTATUS(status) << " failed";
    EXPECT_EQ(contents(dir.path() / "open/read_only.cap"), kOld);
    EXPECT_EQ(status_of(dir.path() / "open/read_only.cap").st_mode & 07777, 0444u);
    EXPECT_FALSE(fs::exists(dir.path() / "locked/new.cap"));
    EXPECT_EQ(read_bytes(dir.path() / "locked/writable.cap"), file_of_state());
    EXPECT_EQ(status_of(dir.path() / "locked/writable.cap").st_ino, inode) << "written in place";
    EXPECT_EQ(entries(dir.path() / "locked"), 1u);
}

// A pipe, a socket and a terminal named as a capture are refused at once, for save and load.
TEST_F(SaveTargetTest, PipesSocketsAndTerminalsAreRefusedWithoutWaiting) {
    // The pipe has no reader and no writer at this point, so a plain blocking open in either
    // direction would wait.
    ASSERT_EQ(::mkfifo("pipe.cap", 0666), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (dir.path() / "socket.cap").c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(sock, 1), 0);
    int master = -1, slave = -1;
    char terminal[128] = {};
    ASSERT_EQ(::openpty(&master, &slave, terminal, nullptr, nullptr), 0);
    ::alarm(20); // a save or load that blocks ends the test program instead of hanging it
    // The cast gives all three names one type. The array would otherwise decay to char* beside two
    // const char*, and the list's type could not be deduced.
    for (const char* name : {"pipe.cap", "socket.cap", static_cast<const char*>(terminal)}) {
        expect_refused(name, true);
        expect_refused(name, false);
    }
    // A converter's output may go down a pipe that has a reader.
    const int reader = ::open("pipe.cap", O_RDONLY | O_NONBLOCK);
    // The reader is open first, without blocking, so that the writer finds one. Three bytes fit in
    // the pipe's buffer, so the write ends before anything is read. The fourth byte of room in
    // back would reveal a byte too many.
    const std::uint8_t data[3] = {1, 2, 3};
    EXPECT_EQ(capture::write_file_safely("pipe.cap", data, 3, false, capture::Streams::write_through), capture::FileResult::ok);
    std::uint8_t back[4] = {};
    EXPECT_EQ(::read(reader, back, sizeof back), 3);
    ::close(reader);
    ::alarm(0);
    EXPECT_TRUE(fs::is_fifo("pipe.cap"));
    ::close(sock);
    ::close(slave);
    ::close(master);
}

// /dev/zero has no end, so a load must stop once it has a capture's worth of bytes. /dev/full
// opens normally and fails each write for lack of space, so the write message is expected instead
// of the open message.
TEST_F(SaveTargetTest, OtherDevicesBehaveAsFiles) {
    analyzer::load_capture("/dev/zero");
    EXPECT_EQ(console.text().find("PRESS ANY KEY"), std::string::npos);
    EXPECT_EQ(analyzer::state.samples[4094], 0);
    EXPECT_EQ(analyzer::state.clock_code, 0);
    expect_refused("/dev/full", true, "CAN NOT WRITE FILE - PRESS ANY KEY");
}

// Gives the number of a process that has ended. Waiting for it matters: until then it is a zombie,
// and its number still counts as a process in use.
pid_t dead_pid() {
    pid_t child = ::fork();
    if (child == 0) _exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(SaveTargetTest, TemporariesOfDeadSavesGoWithTheNextSave) {
    const std::string dead = std::to_string(dead_pid()), alive = std::to_string(::getpid());
    // Near misses that must stay: a process still running (this test), a counter with a letter
    // after it, another capture's name, and no counter at all. With 4711 as the dead process,
    // x.cap.tmp-4711-17 goes and x.cap.tmp-4711-0x stays.
    const std::string kept[] = {"x.cap.tmp-" + alive + "-3", "x.cap.tmp-" + dead + "-0x", "y.cap.tmp-" + dead + "-0",
                                "x.cap.tmp-" + dead};
    for (const auto& name : kept) dir.write_file(name, kOld);
    dir.write_file("x.cap.tmp-" + dead + "-0", kOld);
    dir.write_file("x.cap.tmp-" + dead + "-17", kOld);
    expect_saved("x.cap");
    EXPECT_FALSE(fs::exists("x.cap.tmp-" + dead + "-0"));
    EXPECT_FALSE(fs::exists("x.cap.tmp-" + dead + "-17"));
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
}

// What a save of a new name left after a kill: nothing, or the whole capture, never a part.
std::string left_by_new_save(const fs::path& file) {
    if (!fs::exists(fs::symlink_status(file))) return "missing";
    const auto bytes = read_bytes(file);
    // The length is tested as well because all_of is true for an empty file, which has to come out
    // as "torn, 0 bytes".
    const bool whole = bytes.size() == 16896 && std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0x5A; });
    return whole ? "whole" : "torn, " + std::to_string(bytes.size()) + " bytes";
}

// The probe's two ways to a new file: an unnamed temporary linked in, and (with /proc hidden,
// root only) a named one; empty when that way cannot be taken here.
std::string probe_mode(bool named) { return named ? " --without-proc" : ""; }
// The unnamed way is taken as given. For the named one a trial save has to exit with 0, and its
// file is removed because the tests count the entries of the folder.
bool mode_available(bool named, const fs::path& folder) {
    if (!named) return true;
    const std::string probe = std::string(JEX_SAVE_PROBE_PATH) + " --without-proc " + (folder / "try.cap").string() + " >/dev/null 2>&1";
    const int status = std::system(probe.c_str());
    fs::remove(folder / "try.cap");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// strace kills the saving process as it enters each step of the save.
TEST_F(SaveTargetTest, AKillAtAnyStepKeepsTheOldFileAndLeavesNothingForGood) {
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace cannot trace here";
    const std::string probe = JEX_SAVE_PROBE_PATH;
    // Runs the probe under strace, which sends SIGKILL on entry to the step, so that call has no
    // effect. The step "/^rename" is a pattern that covers each call of the rename family. An exit
    // status of 0 would mean the save finished without making the call, and the case would prove
    // nothing.
    auto killed_at = [&](const char* step, const std::string& args) {
        const std::string traced = std::string("strace -qq -o /dev/null -e trace=") + step + " -e inject=" + step +
                                   ":signal=KILL " + probe + args + " >/dev/null 2>&1";
        const int status = std::system(traced.c_str());
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save was not killed";
    };
    // The name changes hands only at the rename, so a kill on entry to any of these steps must
    // leave the old text. The second save runs to its end and has to clear away what the killed
    // one left.
    for (const char* step : {"fchown", "fchmod", "write", "fsync", "linkat", "/^rename"}) {
        SCOPED_TRACE(step);
        dir.write_file("keep.cap", kOld);
        killed_at(step, " keep.cap");
        EXPECT_EQ(contents(dir.path() / "keep.cap"), kOld);
        ASSERT_EQ(std::system((probe + " keep.cap").c_str()), 0);
        EXPECT_EQ(fs::file_size(dir.path() / "keep.cap"), 16896u);
        EXPECT_EQ(entries(dir.path()), 1u) << "a temporary outlived its save";
    }
    fs::remove(dir.path() / "keep.cap");
    const fs::path fresh = dir.path() / "new.cap";
    // Indexed by named: false picks the first list, true the second. On a kill at unlink the
    // capture already has its name and the temporary is a second link to it, so the next save must
    // bring the folder back to one entry.
    const std::vector<const char*> steps[] = {{"write", "fsync", "linkat"}, {"write", "fsync", "link", "unlink"}};
    for (bool named : {false, true}) {
        if (!mode_available(named, dir.path())) continue;
        for (const char* step : steps[named]) {
            SCOPED_TRACE(std::string(named ? "named temporary, " : "unnamed temporary, ") + step);
            killed_at(step, probe_mode(named) + " " + fresh.string());
            const std::string left = left_by_new_save(fresh);
            EXPECT_TRUE(left == "missing" || left == "whole") << left;
            ASSERT_EQ(std::system((probe + " " + fresh.string()).c_str()), 0);
            EXPECT_EQ(left_by_new_save(fresh), "whole");
            EXPECT_EQ(entries(dir.path()), 1u) << "a temporary outlived its save";
            fs::remove(fresh);
        }
    }
}

// Returns at once with the probe still running, and the caller has to wait for it. 127, the
// shell's status for a command not found, is reached only if execl fails. The cast is needed
// because execl's variable arguments must end in a real pointer.
pid_t start_probe(bool named, const fs::path& name) {
    const pid_t child = ::fork();
    if (child == 0) {
        const char* path = JEX_SAVE_PROBE_PATH;
        if (named)
            ::execl(path, path, "--without-proc", name.c_str(), static_cast<char*>(nullptr));
        else
            ::execl(path, path, name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// Kills at random moments, from before the save starts to after it has ended: a new name is
// then missing or whole, never empty or cut short.
TEST_F(SaveTargetTest, KilledSavesOfANewNameLeaveItMissingOrWhole) {
    const fs::path fresh = dir.path() / "new.cap";
    // A fixed seed repeats the same random sequence, though the timing of the processes still
    // varies.
    std::mt19937 random(29);
    for (bool named : {false, true}) {
        if (!mode_available(named, dir.path())) continue;
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        // How long a whole run of the probe takes here; the kills spread over one and a half.
        std::vector<long> runs;
        for (int i = 0; i < 9; ++i) {
            const auto start = std::chrono::steady_clock::now();
            ::waitpid(start_probe(named, fresh), nullptr, 0);
            runs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
            fs::remove(fresh);
        }
        std::sort(runs.begin(), runs.end());
        // The median, the fifth of nine sorted runs, ignores a slow first start. With a median of
        // 2000 us the delays run from 0 to 3000 us, so about a third of the kills should come
        // after a normal run has ended.
        std::uniform_int_distribution<long> delay(0, runs[runs.size() / 2] * 3 / 2);
        int missing = 0, whole = 0;
        for (int i = 0; i < 500; ++i) {
            // A probe that has already ended stays a zombie until waitpid, so the kill cannot hit
            // another process that was given its number. The folder is looked at only after the
            // wait, when the probe can change nothing more.
            const pid_t probe = start_probe(named, fresh);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ::kill(probe, SIGKILL);
            ::waitpid(probe, nullptr, 0);
            const std::string left = left_by_new_save(fresh);
            missing += left == "missing";
            whole += left == "whole";
            ASSERT_TRUE(left == "missing" || left == "whole") << "kill " << i << ": " << left;
            // Removes temporaries along with the capture, so each round starts from an empty
            // folder and again saves a new name.
            for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
        }
        // More than 25 of the 500 kills must fall on each side. Otherwise the delays missed the
        // save, and the checks in the loop would pass without having tested it.
        EXPECT_GT(missing, 25) << "the kills came before the name appeared";
        EXPECT_GT(whole, 25) << "and after";
    }
}

} // namespace
} // namespace jex::testing
