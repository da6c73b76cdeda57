// Both walks keep which folder and which file they listed, on a real tree: every folder's
// inode and the life of its inode in its node, the drive's device and mount in the model, and
// device, inode and life in every Top 20 entry (a file with several links among them), equal
// to what a status read of each tells.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fs/entry_status.h"
#include "engine/fs/linux_file_system.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/temp_tree.h"

namespace vorlent {
namespace {

using testsupport::TempTree;

// The folder's path below the tree's root, from its listed names.
std::string pathOf(const FolderNode& folder, const std::string& root) {
    std::vector<const std::string*> names;
    for (const FolderNode* at = &folder; at->parent != nullptr; at = at->parent)
        names.push_back(&at->record.FolderName);
    std::string path = root;
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path += "/" + **name;
    return path;
}

EntryStatus statusOf(const std::string& path) {
    EntryStatus status;
    EXPECT_EQ(readEntryStatus(AT_FDCWD, path.c_str(), status), 0) << path;
    return status;
}

TEST(WalkIdentityTest, BothWalksKeepWhichFolderAndFileTheyListed) {
    TempTree tree;
    ASSERT_TRUE(tree.made());
    for (int folder = 0; folder < 30; ++folder) {
        const std::string below =
            "top" + std::to_string(folder % 3) + "/f" + std::to_string(folder);
        tree.file(below + "/big", 1000000 + static_cast<std::uint64_t>(folder) * 1000);
        tree.file(below + "/deeper/small", 10);
    }
    // The largest file has three names: it stands in the table at the first one.
    tree.file("linked/huge", 9000000);
    tree.hardLink("linked/huge", "top1/another-name");
    tree.hardLink("linked/huge", "top2/f2/third-name");
    DriveTable drives;
    drives.add(walktest::driveAt('t', tree.root()));
    const ScanDrive drive = resolveScanDrive('T', drives);
    const EntryStatus root = statusOf(tree.root());

    LinuxFileSystem fileSystem;
    for (unsigned threads : {0u, 4u}) {
        SCOPED_TRACE(threads);
        ScanModel model;
        walktest::prepareModel(model, drive.rootText, 4096);
        if (threads == 0)
            FolderWalk(model, fileSystem).WalkFolder(drive, *model.root);
        else
            ParallelFolderWalk(model, fileSystem, threads).WalkFolder(drive, *model.root);

        EXPECT_EQ(model.volume.device(), root.device);
        EXPECT_EQ(model.volume.mount(), root.mount);
        int folders = 0;
        forEachPreOrder(*model.root, [&](const FolderNode& node) {
            const EntryStatus folder = statusOf(pathOf(node, tree.root()));
            EXPECT_EQ(node.inode, folder.inode) << node.record.FolderName;
            EXPECT_EQ(node.life(), folder.life) << node.record.FolderName;
            EXPECT_NE(node.lifeClock, InodeLife::Clock::Unknown);
            ++folders;
        });
        EXPECT_EQ(folders, 1 + 3 + 30 + 30 + 1);
        for (const TopFileEntry& entry : model.topFiles) {
            ASSERT_NE(entry.Folder, nullptr);
            const EntryStatus file =
                statusOf(pathOf(*entry.Folder, tree.root()) + "/" + entry.FileName);
            EXPECT_EQ(entry.Device, file.device) << entry.FileName;
            EXPECT_EQ(entry.Inode, file.inode) << entry.FileName;
            EXPECT_EQ(entry.Life, file.life) << entry.FileName;
            EXPECT_NE(entry.Life.clock, InodeLife::Clock::Unknown);
        }
        EXPECT_EQ(model.topFiles.front().FileSize, 9000000);
    }
}

// The life kept in a node reads back as it was given, across the whole span the node's one
// count holds; a life beyond it is kept as none, which nothing matches.
TEST(WalkIdentityTest, ANodeKeepsTheLifeItWasGiven) {
    const std::vector<InodeLife> lives = {
        {InodeLife::Clock::Birth, 1799012391, 248861440},
        {InodeLife::Clock::StatusChange, 0, 0},
        {InodeLife::Clock::Birth, -1, 999999999},
        {InodeLife::Clock::Birth, -9000000000, 1},
        {InodeLife::Clock::StatusChange, 9000000000, 999999999},
    };
    for (const InodeLife& life : lives) {
        FolderNode node;
        node.setIdentity(FolderIdentity{1, 77, std::nullopt, life});
        EXPECT_EQ(node.inode, 77u);
        EXPECT_EQ(node.life(), life) << life.seconds;
    }
    FolderNode beyond;
    beyond.setIdentity(
        FolderIdentity{1, 77, std::nullopt, {InodeLife::Clock::Birth, 1ll << 40, 0}});
    EXPECT_EQ(beyond.lifeClock, InodeLife::Clock::Unknown);
}

}  // namespace
}  // namespace vorlent
