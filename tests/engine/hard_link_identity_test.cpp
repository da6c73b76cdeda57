// A file with several hard links is one device and inode pair, in both walks: the layers of an
// overlay are devices of their own and number their inodes each from the start, so one inode
// number on two devices is two files. On the in-memory file system, on a real overlay of two
// memory volumes (as the superuser), and on trees of snapshots where every file has links.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/fs/linux_file_system.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/inode_set.h"
#include "engine/walk/parallel_folder_walk.h"
#include "tests/engine/parallel_walk_fixtures.h"
#include "tests/engine/scratch_mounts.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

using walktest::nodeAt;
using walktest::prepareModel;
using walktest::treeIsConsistent;

// The sequential walk (0) and the walk on several threads.
constexpr unsigned kWalks[] = {0, 2, 8};

std::unique_ptr<ScanModel> walkDrive(FileSystem& fileSystem, const ScanDrive& drive,
                                     unsigned threads) {
    auto model = std::make_unique<ScanModel>();
    prepareModel(*model, drive.rootText, 4096);
    if (threads == 0) {
        FolderWalk(*model, fileSystem).WalkFolder(drive, *model->root);
    } else {
        ParallelFolderWalk(*model, fileSystem, threads).WalkFolder(drive, *model->root);
    }
    return model;
}

std::vector<std::string> topNames(const ScanModel& model) {
    std::vector<std::string> names;
    for (const TopFileEntry& slot : model.topFiles) {
        if (slot.FileSize >= 0)
            names.push_back(slot.FileName + " " + std::to_string(slot.FileSize));
    }
    return names;
}

TEST(HardLinkIdentityTest, OneInodeNumberOnTwoDevicesIsTwoFiles) {
    // Two layers of an overlay, each with a file of two links and inode 3, and a third file of
    // inode 3 on the folder's own device: three files, each counted once.
    MemoryFileSystem fs;
    const auto on = [](std::uint64_t device) {
        return MemoryFileOptions{.inode = 3, .device = device, .linkCount = 2};
    };
    fs.addFile("/c/one", 1'000'000, on(11)).addFile("/c/one-link", 1'000'000, on(11));
    fs.addFile("/c/two", 2'000'000, on(12)).addFile("/c/sub/two-link", 2'000'000, on(12));
    fs.addFile("/c/sub/own", 5, on(0)).addFile("/c/own-link", 5, on(0));
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    for (unsigned threads : kWalks) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        const auto model = walkDrive(fs, resolveScanDrive('C', drives), threads);
        EXPECT_EQ(model->root->record.total(), 3'000'005);
        EXPECT_EQ(model->root->record.FileBytes.get(), 3'000'000);
        EXPECT_EQ(nodeAt(*model->root, {"sub"}).record.FileBytes.get(), 5);
        EXPECT_EQ(model->totals.TotalFiles.get(), 6);
        EXPECT_EQ(topNames(*model),
                  (std::vector<std::string>{"two 2000000", "one 1000000", "own 5"}));
        EXPECT_TRUE(treeIsConsistent(*model));
    }
}

TEST(HardLinkIdentityTest, AFileSetHoldsEachDeviceAndInodeOnce) {
    FileSet set;
    const std::vector<FileKey> files = {{1, 3}, {2, 3}, {1, 4}, {0, 0}, {2, 0}, {~0ull, ~0ull}};
    for (const FileKey& file : files)
        EXPECT_TRUE(set.insert(file)) << file.device << ":" << file.inode;
    for (const FileKey& file : files) {
        EXPECT_FALSE(set.insert(file)) << file.device << ":" << file.inode;
        EXPECT_TRUE(set.contains(file));
    }
    EXPECT_FALSE(set.contains({3, 3}));
    EXPECT_FALSE(set.contains({2, 4}));
    EXPECT_EQ(set.size(), files.size());
}

// Snapshots of one tree whose files are all links to the first snapshot's, on two layers, with
// many equal sizes: every thread meets links of the same files, and which link of a file
// comes first, and which files stand in the Top 20, depend on depth-first order alone.
void buildSnapshots(MemoryFileSystem& fs) {
    constexpr int kSnapshots = 6;
    constexpr int kFiles = 60;
    for (int snapshot = 0; snapshot < kSnapshots; ++snapshot) {
        for (int file = 0; file < kFiles; ++file) {
            const std::string folder = "/c/" + paralleltest::name("snapshot", snapshot) + "/" +
                                       paralleltest::name("d", file % 4);
            const MemoryFileOptions link{.inode = 100u + static_cast<unsigned>(file) / 2,
                                         .device = 21u + static_cast<unsigned>(file) % 2,
                                         .linkCount = kSnapshots};
            fs.addFile(folder + "/" + paralleltest::name("f", file), 1000 * (file % 7), link);
        }
        fs.addFile("/c/" + paralleltest::name("snapshot", snapshot) + "/plain", 3000);
    }
}

TEST(HardLinkIdentityTest, SnapshotsOfLinkedFilesGiveTheSequentialWalksModel) {
    MemoryFileSystem fs;
    fs.addFolder("/c");
    buildSnapshots(fs);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    const ScanDrive drive = resolveScanDrive('C', drives);
    const std::string expected = paralleltest::walkToText(fs, drive, 0);
    ASSERT_EQ(expected.find("inconsistent"), std::string::npos) << expected;
    for (unsigned threads : {2u, 8u}) {
        for (int run = 0; run < 6; ++run)
            ASSERT_EQ(paralleltest::walkToText(fs, drive, threads), expected) << threads;
    }
}

TEST(HardLinkIdentityTest, AnOverlayOfTwoMemoryVolumesCountsEachLayersFileOnce) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only the superuser may mount";
    testmounts::ScratchMounts scratch;
    ASSERT_TRUE(scratch.made());
    if (!scratch.mountMemoryVolume("a") || !scratch.mountMemoryVolume("b"))
        GTEST_SKIP() << "memory volumes cannot be mounted here";
    // The first file of each new volume: equal inode numbers on two devices.
    ASSERT_TRUE(scratch.file("a/one", 1'000'000));
    scratch.hardLink("a/one", "a/one-link");
    ASSERT_TRUE(scratch.file("b/two", 2'000'000));
    scratch.hardLink("b/two", "b/two-link");
    if (!scratch.mountOverlay("m", {"a", "b"}))
        GTEST_SKIP() << "no overlays here";
    struct stat one {};
    struct stat two {};
    ASSERT_EQ(stat(scratch.path("m/one").c_str(), &one), 0);
    ASSERT_EQ(stat(scratch.path("m/two").c_str(), &two), 0);
    if (one.st_ino != two.st_ino || one.st_dev == two.st_dev)
        GTEST_SKIP() << "the overlay's files do not share an inode number on two devices";

    DriveTable drives;
    drives.add(walktest::driveAt('o', scratch.path("m")));
    LinuxFileSystem fileSystem;
    for (unsigned threads : kWalks) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        const auto model = walkDrive(fileSystem, resolveScanDrive('O', drives), threads);
        EXPECT_EQ(model->root->record.total(), 3'000'000);
        EXPECT_EQ(model->totals.TotalFiles.get(), 4);
        // Which link is met first is the listing's order.
        EXPECT_EQ(model->topFiles[0].FileName.substr(0, 3), "two");
        EXPECT_EQ(model->topFiles[0].FileSize, 2'000'000);
        EXPECT_EQ(model->topFiles[1].FileName.substr(0, 3), "one");
        EXPECT_EQ(model->topFiles[1].FileSize, 1'000'000);
        EXPECT_EQ(model->topFiles[2].FileSize, -1);
    }
}

}  // namespace
}  // namespace vorlent
