// A save that cannot finish must keep the old file and say so; one that can keeps the file's
// place and permissions.
#include <csignal>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "analyzer/capture/capture_file.h"
#include "capture_test_support.h"
#include "console/key_codes.h"

namespace jex::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOld = "an older capture that must survive";

class SaveFailureTest : public CaptureTest {
protected:
    // A tmpfs of its own at dir/name (root only), holding keep.cap with the old capture; false
    // where none can be mounted.
    bool mount_tmpfs(const fs::path& mount_point, const char* options) {
        fs::create_directory(mount_point);
        if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options) != 0) return false;
        write_bytes(mount_point / "keep.cap", reinterpret_cast<const std::uint8_t*>(kOld), std::strlen(kOld));
        return true;
    }
    // Saves name, which must fail with message, taking exactly one key.
    void expect_reported_save(const std::string& name, const char* message) {
        console.screen().clear();
        console.push_key(key::from_char(' '));
        analyzer::save_capture(name.c_str());
        EXPECT_NE(console.text().find(message), std::string::npos) << console.text();
        EXPECT_EQ(console.keys_left(), 0u);
    }
};

TEST_F(SaveFailureTest, FullDeviceReportsAWriteFailure) { expect_reported_save("/dev/full", "CAN NOT WRITE FILE - PRESS ANY KEY"); }

TEST_F(SaveFailureTest, NullDeviceTakesTheCaptureInPlace) {
    analyzer::save_capture("/dev/null");
    EXPECT_EQ(console.text().find("PRESS ANY KEY"), std::string::npos);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The file size limit stops the write part-way, as a full disk would.
TEST_F(SaveFailureTest, WriteStoppedPartWayKeepsTheOldFile) {
    dir.write_file("keep.cap", kOld);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    expect_reported_save("keep.cap", "CAN NOT WRITE FILE - PRESS ANY KEY");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(contents(dir.path() / "keep.cap"), kOld);
    EXPECT_EQ(entries(dir.path()), 1u);
}

TEST_F(SaveFailureTest, FullFileSystemKeepsTheOldFile) {
    const fs::path mount_point = dir.path() / "tiny";
    if (!mount_tmpfs(mount_point, "size=16k")) GTEST_SKIP() << "cannot mount a tmpfs here";
    expect_reported_save((mount_point / "keep.cap").string(), "CAN NOT WRITE FILE - PRESS ANY KEY");
    EXPECT_EQ(contents(mount_point / "keep.cap"), kOld);
    EXPECT_EQ(entries(mount_point), 1u);
    // A name that did not exist before the failed save does not exist after it either.
    expect_reported_save((mount_point / "new.cap").string(), "CAN NOT WRITE FILE - PRESS ANY KEY");
    EXPECT_EQ(entries(mount_point), 1u);
    ::umount(mount_point.c_str());
}

// A file system without a free inode takes no temporary: a save that would have replaced the
// file fails and leaves it whole, and a new name is not created.
TEST_F(SaveFailureTest, NoFreeInodeKeepsTheOldFileWhole) {
    const fs::path mount_point = dir.path() / "no_inodes";
    if (!mount_tmpfs(mount_point, "size=1m,nr_inodes=8")) GTEST_SKIP() << "cannot mount a tmpfs here";
    for (int i = 0;; ++i) {
        std::FILE* f = std::fopen((mount_point / ("filler" + std::to_string(i))).c_str(), "wb");
        if (!f) break;
        std::fclose(f);
    }
    const std::size_t before = entries(mount_point);
    expect_reported_save((mount_point / "keep.cap").string(), "CAN NOT WRITE FILE - PRESS ANY KEY");
    EXPECT_EQ(contents(mount_point / "keep.cap"), kOld);
    expect_reported_save((mount_point / "new.cap").string(), "CAN NOT WRITE FILE - PRESS ANY KEY");
    EXPECT_FALSE(fs::exists(mount_point / "new.cap"));
    EXPECT_EQ(entries(mount_point), before);
    ::umount(mount_point.c_str());
}

TEST_F(SaveFailureTest, NewFileFollowsTheUmaskAndAReplacedFileKeepsItsMode) {
    mode_t previous = umask(027);
    analyzer::save_capture("new.cap");
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat("new.cap", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    dir.write_file("old.cap", kOld);
    ASSERT_EQ(chmod("old.cap", 0604), 0);
    analyzer::save_capture("old.cap");
    ASSERT_EQ(stat("old.cap", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(info.st_size, 16896);
}

} // namespace
} // namespace jex::testing
