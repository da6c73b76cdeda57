// The very file listed, told from a file made since in its place: on real ext4 volumes, which
// give a freed inode number to the next new file at once, both with the inode's birth time
// and, where the inodes leave no room for it, with its status-change time, which the
// program's own clearing moves. A file with other hard links keeps its mode. The guarded way
// itself reaches folders as well as files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "engine/fs/file_system.h"
#include "engine/fs/linux_dup_dialog_file_system.h"
#include "engine/fs/listed_entry_reach.h"
#include "engine/fs/owned_descriptor.h"
#include "tests/engine/dup_temp_volume.h"
#include "tests/engine/listed_by_search.h"
#include "tests/engine/scratch_mounts.h"

namespace vorlent {
namespace {

using testsupport::listedBySearch;
using testsupport::Names;

void makeFile(const std::string& path, mode_t mode = 0644) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, "new", 3), 3);
    fchmod(fd, mode);
    close(fd);
}

ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

mode_t modeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// An ext4 volume with inodes of each size: 256 bytes record the birth time, 128 bytes only
// whole seconds of the status-change time.
class ReusedInodeTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!scratch.made() || !scratch.mountExt4("ext4", GetParam()))
            GTEST_SKIP() << "an ext4 volume on a loop device needs root and mkfs.ext4";
        root = scratch.path("ext4");
        ASSERT_EQ(mkdir((root + "/a").c_str(), 0755), 0);
    }

    bool recordsBirth() const { return GetParam() >= 256; }
    // A status-change time in whole seconds tells two lives apart only a second apart.
    void waitForTheNextSecondWhereNeeded() const {
        if (recordsBirth())
            return;
        const auto now = std::chrono::system_clock::now();
        std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now) +
                                      std::chrono::milliseconds(20));
    }

    testmounts::ScratchMounts scratch;
    std::string root;
    LinuxDupDialogFileSystem files;
};

TEST_P(ReusedInodeTest, AFileMadeSinceInTheListedInodeIsNotTouched) {
    makeFile(root + "/a/x");
    const ListedFile listed = listedBySearch(files, root, {"a", "x"});
    EXPECT_EQ(listed.life.clock,
              recordsBirth() ? InodeLife::Clock::Birth : InodeLife::Clock::StatusChange);
    ASSERT_EQ(unlink((root + "/a/x").c_str()), 0);
    waitForTheNextSecondWhereNeeded();
    makeFile(root + "/a/x", 0444);
    ASSERT_EQ(inodeOf(root + "/a/x"), listed.inode) << "the volume gave the file a new inode";

    ListedFile file = listed;
    EXPECT_EQ(files.fileAttributes(file), -1);
    EXPECT_FALSE(files.clearFileAttributes(file));
    EXPECT_EQ(files.deleteFile(file), ESTALE);
    EXPECT_EQ(inodeOf(root + "/a/x"), listed.inode);
    EXPECT_EQ(modeOf(root + "/a/x"), 0444u);
}

// The question's answer clears the write protection, then the file goes: the clearing moves
// the status-change time, and the file is still the file listed.
TEST_P(ReusedInodeTest, AReadOnlyFileIsClearedThenDeleted) {
    makeFile(root + "/a/x", 0444);
    ListedFile file = listedBySearch(files, root, {"a", "x"});
    waitForTheNextSecondWhereNeeded();
    EXPECT_EQ(files.fileAttributes(file) & kReadOnly, kReadOnly);
    EXPECT_TRUE(files.clearFileAttributes(file));
    EXPECT_EQ(modeOf(root + "/a/x"), 0644u);
    EXPECT_EQ(files.deleteFile(file), 0);
    EXPECT_EQ(inodeOf(root + "/a/x"), 0u);
}

INSTANTIATE_TEST_SUITE_P(InodeSizes, ReusedInodeTest, ::testing::Values(256, 128));

class GuardedWayTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(volume.ready()) << "no temporary folder"; }

    testsupport::TempVolume volume;
    LinuxDupDialogFileSystem files;
};

// Another life than the one listed, whatever the volume: nothing is read, changed or removed.
TEST_F(GuardedWayTest, AListedLifeThatDiffersReachesNothing) {
    volume.file({"docs", "f.txt"}, 1, 0444);
    const ListedFile listed = listedBySearch(files, volume.path(), {"docs", "f.txt"});
    ASSERT_NE(listed.life.clock, InodeLife::Clock::Unknown);
    std::vector<ListedFile> others(3, listed);
    others[0].life.nanoseconds ^= 1;
    others[1].life.seconds -= 1;
    others[2].life.clock = InodeLife::Clock::Unknown;
    for (ListedFile& other : others) {
        EXPECT_EQ(files.fileAttributes(other), -1);
        EXPECT_FALSE(files.clearFileAttributes(other));
        EXPECT_EQ(files.deleteFile(other), ESTALE);
    }
    EXPECT_TRUE(volume.exists({"docs", "f.txt"}));
    EXPECT_EQ(modeOf(volume.pathOf({"docs", "f.txt"})), 0444u);
}

// Giving the inode write permission would make every other name of it writable; removing one
// name needs no permission of the file's own.
TEST_F(GuardedWayTest, AReadOnlyFileWithAnotherNameKeepsItsModeUnderIt) {
    volume.file({"a", "data.bin"}, 10, 0444);
    volume.hardLink({"a", "data.bin"}, {"b", "data.bin"});
    ListedFile file = listedBySearch(files, volume.path(), {"a", "data.bin"});

    EXPECT_EQ(files.fileAttributes(file) & kReadOnly, kReadOnly);
    EXPECT_TRUE(files.clearFileAttributes(file));
    EXPECT_EQ(modeOf(volume.pathOf({"b", "data.bin"})), 0444u);
    EXPECT_EQ(files.deleteFile(file), 0);
    EXPECT_FALSE(volume.exists({"a", "data.bin"}));
    EXPECT_EQ(modeOf(volume.pathOf({"b", "data.bin"})), 0444u);

    // Its last name is cleared as the question's answer asks.
    ListedFile last = listedBySearch(files, volume.path(), {"b", "data.bin"});
    EXPECT_TRUE(files.clearFileAttributes(last));
    EXPECT_EQ(modeOf(volume.pathOf({"b", "data.bin"})), 0644u);
}

// A bind mount that comes and goes over a folder on the way while deletions run: the other
// name of the very file, which the mount shows at the listed name, is never removed.
TEST_F(GuardedWayTest, ABindMountComingAndGoingOnTheWayNeverCostsAnotherName) {
    if (!volume.ownVolume())
        GTEST_SKIP() << "mounting needs root";
    volume.file({"other", "f.txt"});
    const OwnedDescriptor docsFolder(volume.folder({"docs"}));
    const OwnedDescriptor otherFolder(volume.folder({"other"}));
    const int docs = docsFolder.get();
    const int other = otherFolder.get();
    const std::string docsPath = volume.pathOf({"docs"});
    const std::string otherPath = volume.pathOf({"other"});
    std::atomic<int> binds{0};
    // Stopped and joined on every way out, a failed assertion's included.
    std::jthread mounter([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            if (mount(otherPath.c_str(), docsPath.c_str(), nullptr, MS_BIND, nullptr) == 0) {
                ++binds;
                std::this_thread::yield();
                umount2(docsPath.c_str(), MNT_DETACH);
            }
        }
    });
    int deleted = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        // Made and listed through the folder itself, whatever is mounted on its name.
        struct stat status {};
        if (fstatat(docs, "f.txt", &status, AT_SYMLINK_NOFOLLOW) != 0) {
            ASSERT_EQ(linkat(other, "f.txt", docs, "f.txt", 0), 0);
        }
        EntryStatus found;
        ASSERT_EQ(readEntryStatus(docs, "f.txt", found), 0);
        ListedFile file;
        file.volumeRoot = volume.path();
        file.relativePath = "docs/f.txt";
        file.device = found.device;
        file.inode = found.inode;
        file.mount = found.mount;
        file.life = found.life;
        const int error = files.deleteFile(file);
        (error == 0 ? deleted : refused) += 1;
        ASSERT_EQ(fstatat(other, "f.txt", &status, AT_SYMLINK_NOFOLLOW), 0)
            << "round " << round << ": the other name went (" << error << ")";
    }
    mounter.request_stop();
    mounter.join();
    EXPECT_GT(deleted, 0);
    EXPECT_GT(binds.load(), 0);
    std::printf("deleted %d, refused %d, %d bind mounts\n", deleted, refused, binds.load());
}

// A folder listed is reached as a folder, with the folder that holds it, by the same rule.
TEST_F(GuardedWayTest, AListedFolderIsReachedWithItsParent) {
    close(volume.folder({"docs", "old"}));
    EntryStatus status;
    {
        const int docs = volume.folder({"docs"});
        ASSERT_EQ(readEntryStatus(docs, "old", status), 0);
        close(docs);
    }
    ListedEntry folder;
    folder.volumeRoot = volume.path();
    folder.relativePath = "docs/old";
    folder.device = status.device;
    folder.inode = status.inode;
    folder.mount = status.mount;
    folder.life = status.life;
    folder.isFolder = true;

    ReachedEntry reached;
    ASSERT_EQ(reachListedEntry(folder, reached), 0);
    EXPECT_EQ(reached.name, "old");
    EXPECT_TRUE(S_ISDIR(reached.status.mode));
    struct stat parent {};
    ASSERT_EQ(fstat(reached.folder.get(), &parent), 0);
    EXPECT_EQ(parent.st_ino, inodeOf(volume.pathOf({"docs"})));

    ListedEntry asFile = folder;
    asFile.isFolder = false;
    EXPECT_EQ(reachListedEntry(asFile, reached), EISDIR);
    volume.rename({"docs", "old"}, {"docs", "moved"});
    volume.file({"docs", "old"});
    EXPECT_EQ(reachListedEntry(folder, reached), ENOTDIR);
    ASSERT_EQ(unlinkat(volume.folder({"docs"}), "old", 0), 0);
    close(volume.folder({"docs", "old"}));
    EXPECT_EQ(reachListedEntry(folder, reached), ESTALE);
}

}  // namespace
}  // namespace vorlent
