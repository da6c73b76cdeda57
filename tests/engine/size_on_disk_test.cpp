// The size on disk that both walks sum, and the figures that tell the files' sizes from the
// drive's used space, on real volumes (a memory volume, and a volume of 1 KiB blocks) against
// a count of the blocks made here independently, and on an in-memory tree for the folders a
// walk cannot read or does not enter.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "engine/fs/linux_file_system.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "engine/walk/scan_drive.h"
#include "tests/engine/scratch_mounts.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

using testmounts::ScratchMounts;
using walktest::nodeAt;

// Writes that many bytes at that offset, making the file when it is missing.
void writeAt(const std::string& path, std::size_t bytes, off_t offset = 0) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << path;
    const std::string data(bytes, 'x');
    ASSERT_EQ(pwrite(fd, data.data(), data.size(), offset), static_cast<ssize_t>(bytes));
    close(fd);
}

// Allocates that many bytes to the file; with keepSize its size stays as it is.
bool preallocate(const std::string& path, off_t bytes, bool keepSize) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return false;
    const bool done = fallocate(fd, keepSize ? FALLOC_FL_KEEP_SIZE : 0, 0, bytes) == 0;
    close(fd);
    return done;
}

// Sparse files, preallocated files, hard links across folders, a link and small files.
// False when the volume refuses to preallocate.
bool buildMixedTree(const std::string& top) {
    writeAt(top + "/sparse/holes", 4096, 1 << 20);
    if (truncate((top + "/sparse/holes").c_str(), 50 << 20) != 0)
        return false;
    std::ofstream(top + "/sparse/empty-but-large").close();
    if (truncate((top + "/sparse/empty-but-large").c_str(), 7 << 20) != 0)
        return false;
    if (!preallocate(top + "/pre/kept", 1 << 20, true) ||
        !preallocate(top + "/pre/whole", 256 << 10, false))
        return false;
    writeAt(top + "/data/one-byte", 1);
    writeAt(top + "/data/text", 5000);
    std::filesystem::create_symlink("one-byte", top + "/data/link");
    writeAt(top + "/links/a/first", 20000);
    std::filesystem::create_directories(top + "/links/b");
    std::filesystem::create_hard_link(top + "/links/a/first", top + "/links/b/second");
    std::filesystem::create_directories(top + "/links/c");
    std::filesystem::create_hard_link(top + "/links/a/first", top + "/links/c/third");
    return true;
}

// What the walk's figures should be, counted from each file's status, a file with several
// links once.
struct IndependentCount {
    std::int64_t sizes = 0;
    std::int64_t onDisk = 0;
    std::int64_t sparse = 0;
    std::int64_t extraLinks = 0;
};

IndependentCount countBlocks(const std::string& top) {
    IndependentCount count;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const auto& item : std::filesystem::recursive_directory_iterator(top)) {
        struct stat status;
        if (lstat(item.path().c_str(), &status) != 0 || S_ISDIR(status.st_mode))
            continue;
        const std::int64_t size = S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)
                                      ? static_cast<std::int64_t>(status.st_size)
                                      : 0;
        if (!seen.insert({status.st_dev, status.st_ino}).second) {
            count.extraLinks += size;
            continue;
        }
        const std::int64_t allocated = static_cast<std::int64_t>(status.st_blocks) * 512;
        count.sizes += size;
        count.onDisk += allocated;
        if (size > allocated)
            count.sparse += size - allocated;
    }
    return count;
}

std::string walkDescribed(const std::string& top, unsigned threads, ScanModel& model) {
    DriveTable drives;
    drives.add(walktest::driveAt('t', top));
    LinuxFileSystem fileSystem;
    walktest::prepareModel(model, "T:\\", 4096);
    if (threads == 1) {
        FolderWalk(model, fileSystem).WalkFolder(resolveScanDrive('T', drives), *model.root);
    } else {
        ParallelFolderWalk(model, fileSystem, threads)
            .WalkFolder(resolveScanDrive('T', drives), *model.root);
    }
    return walktest::describeModel(model);
}

class SizeOnDiskTest : public ::testing::TestWithParam<int> {};

// 0: a memory volume of 4 KiB pages; otherwise a volume of the fourth extended file system
// with blocks of that many bytes.
INSTANTIATE_TEST_SUITE_P(Volumes, SizeOnDiskTest, ::testing::Values(0, 1024), [](const auto& info) {
    return info.param == 0 ? std::string("MemoryVolume") : "Blocks" + std::to_string(info.param);
});

TEST_P(SizeOnDiskTest, BothWalksSumTheAllocatedBlocksOfEveryFileOnce) {
    ScratchMounts scratch;
    ASSERT_TRUE(scratch.made());
    const bool mounted = GetParam() == 0 ? scratch.mountMemoryVolume("volume")
                                         : scratch.mountBlockVolume("volume", GetParam());
    if (!mounted)
        GTEST_SKIP() << "cannot mount a volume here";
    const std::string top = scratch.path("volume");
    std::filesystem::remove_all(top + "/lost+found");
    if (!buildMixedTree(top))
        GTEST_SKIP() << "the volume cannot hold sparse or preallocated files";
    const IndependentCount expected = countBlocks(top);
    // The fixture holds what it is meant to: holes, preallocation beyond the size, links.
    ASSERT_GT(expected.sparse, 50 << 20);
    ASSERT_GT(expected.onDisk, expected.sizes - expected.sparse);
    ASSERT_EQ(expected.extraLinks, 2 * 20000);

    ScanModel sequential;
    const std::string described = walkDescribed(top, 1, sequential);
    const FolderNode& root = *sequential.root;
    EXPECT_EQ(root.record.total(), expected.sizes);
    EXPECT_EQ(root.record.DiskBytes.get(), expected.onDisk);
    EXPECT_EQ(sequential.totals.SparseBytes, expected.sparse);
    EXPECT_EQ(sequential.totals.ExtraLinkBytes, expected.extraLinks);
    EXPECT_EQ(sequential.totals.UnreadableFolders, 0);
    EXPECT_EQ(sequential.totals.MountPointsSkipped, 0);

    // A folder's size on disk is its files' and its subfolders' sizes on disk; the linked file
    // counts in the folder of its first link in depth-first order only.
    forEachPreOrder(root, [&](const FolderNode& node) {
        std::int64_t below = 0;
        for (const auto& child : node.children)
            below += child->record.DiskBytes.get();
        EXPECT_GE(node.record.DiskBytes.get(), below) << node.record.FolderName;
        if (node.record.FileCount.get() == 0) {
            EXPECT_EQ(node.record.DiskBytes.get(), below) << node.record.FolderName;
        }
    });
    const FolderNode& pre = nodeAt(root, {"pre"});
    EXPECT_GE(pre.record.DiskBytes.get(), (1 << 20) + (256 << 10));
    EXPECT_EQ(pre.record.total(), 256 << 10);
    struct stat first;
    ASSERT_EQ(lstat((top + "/links/a/first").c_str(), &first), 0);
    EXPECT_EQ(nodeAt(root, {"links"}).record.DiskBytes.get(),
              static_cast<std::int64_t>(first.st_blocks) * 512);

    for (const unsigned threads : {2u, 4u}) {
        ScanModel parallel;
        EXPECT_EQ(walkDescribed(top, threads, parallel), described) << threads << " threads";
    }
}

// A folder that cannot be read and a mount point count apart, each where it is met, in both
// walks; the root that cannot be listed counts too.
TEST(GapFiguresTest, UnreadableFoldersAndMountPointsAreCountedApart) {
    MemoryFileSystem fileSystem;
    fileSystem.addFile("/c/a/file", 10)
        .addFolder("/c/a/locked")
        .addFolder("/c/b/locked")
        .addFolder("/c/b/deeper/locked")
        .addFile("/c/media/usb/photo", 700)
        .addFile("/c/b/other-disk/x", 5)
        .setUnreadable("/c/a/locked")
        .setUnreadable("/c/b/locked")
        .setUnreadable("/c/b/deeper/locked")
        .setDevice("/c/media/usb", 2)
        .setDevice("/c/b/other-disk", 3);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    drives.add(walktest::driveAt('d', "/gone"));
    for (const unsigned threads : {1u, 3u}) {
        ScanModel model;
        walktest::prepareModel(model, "C:\\", 4096);
        if (threads == 1) {
            FolderWalk(model, fileSystem).WalkFolder(resolveScanDrive('C', drives), *model.root);
        } else {
            ParallelFolderWalk(model, fileSystem, threads)
                .WalkFolder(resolveScanDrive('C', drives), *model.root);
        }
        EXPECT_EQ(model.totals.UnreadableFolders, 3) << threads << " threads";
        EXPECT_EQ(model.totals.MountPointsSkipped, 2) << threads << " threads";
        EXPECT_EQ(model.root->record.DiskBytes.get(), 512) << threads << " threads";
    }
    ScanModel unlisted;
    walktest::prepareModel(unlisted, "D:\\", 4096);
    FolderWalk(unlisted, fileSystem).WalkFolder(resolveScanDrive('D', drives), *unlisted.root);
    EXPECT_EQ(unlisted.totals.UnreadableFolders, 1);
    EXPECT_EQ(unlisted.totals.MountPointsSkipped, 0);
}

// A file whose status cannot be read counts as a file of no size and adds nothing on disk.
TEST(GapFiguresTest, AFileWithoutStatusAddsNothingOnDisk) {
    MemoryFileSystem fileSystem;
    fileSystem.addFile("/c/known", 3000, {.allocated = 4096})
        .addFile("/c/unknown", 0, {.allocated = 0});
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    ScanModel model;
    walktest::prepareModel(model, "C:\\", 4096);
    FolderWalk(model, fileSystem).WalkFolder(resolveScanDrive('C', drives), *model.root);
    EXPECT_EQ(model.totals.TotalFiles.get(), 2);
    EXPECT_EQ(model.root->record.DiskBytes.get(), 4096);
    EXPECT_EQ(model.totals.SparseBytes, 0);
}

}  // namespace
}  // namespace vorlent
