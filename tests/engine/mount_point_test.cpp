// Mount points inside a tree that a listing walks: a bind mount of the tree's own file system is
// another mount, with a drive letter of its own, and is not entered, as a folder of another
// file system is not. Mounting needs the superuser; the tests are skipped without.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/fs/folder_identity.h"
#include "engine/fs/linux_file_system.h"
#include "engine/fs/linux_search_folder.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "engine/walk/scan_drive.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/child_process.h"

namespace vorlent {
namespace {

using testsupport::inChildWithDescriptorLimit;

namespace fs = std::filesystem;
using walktest::Counters;
using walktest::countersOf;
using walktest::nodeAt;

TEST(MountPointTest, AFolderLiesOnTheTreesMountByDeviceAndMountIdWhereBothAreKnown) {
    struct Case {
        dev_t device;
        std::optional<std::uint64_t> rootMount;
        std::optional<std::uint64_t> folderMount;
        bool holds;
    };
    const dev_t rootDevice = 8;
    for (const Case& test : {
             Case{8, 30, 30, true},
             Case{8, 30, 31, false},  // a bind mount of the tree's own file system
             Case{9, 30, 31, false},  // another file system
             Case{8, std::nullopt, std::nullopt, true},
             Case{8, 30, std::nullopt, true},  // where the system tells no mount, the device
             Case{8, std::nullopt, 31, true},
             Case{9, std::nullopt, std::nullopt, false},
         }) {
        const TreeMount mount(FolderIdentity{rootDevice, 2, test.rootMount});
        EXPECT_EQ(mount.holds(FolderIdentity{test.device, 77, test.folderMount}), test.holds)
            << "device " << test.device << ", mounts " << test.rootMount.value_or(0) << " and "
            << test.folderMount.value_or(0);
    }
}

// A folder below /tmp with what was bind-mounted in it, unmounted and removed at the end.
class BindTree {
public:
    BindTree() {
        char pattern[] = "/tmp/vorlent-binds-XXXXXX";
        const char* made = mkdtemp(pattern);
        top_ = made ? made : "";
    }
    ~BindTree() {
        for (auto mount = mounts_.rbegin(); mount != mounts_.rend(); ++mount)
            umount2(mount->c_str(), MNT_DETACH);
        std::error_code error;
        fs::remove_all(top_, error);
    }
    BindTree(const BindTree&) = delete;
    BindTree& operator=(const BindTree&) = delete;

    bool made() const { return !top_.empty(); }
    const std::string& top() const { return top_; }
    std::string path(const std::string& relative) const { return top_ + "/" + relative; }

    void folder(const std::string& relative) const { fs::create_directories(path(relative)); }
    void file(const std::string& relative, std::size_t size) const {
        fs::create_directories(fs::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << std::string(size, 'x');
    }
    // Shows the folder "from" (the top when empty) at the folder "onto" as well; false when
    // this process may not mount.
    bool bind(const std::string& from, const std::string& onto) {
        folder(onto);
        const std::string source = from.empty() ? top_ : path(from);
        if (mount(source.c_str(), path(onto).c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        mounts_.push_back(path(onto));
        return true;
    }

private:
    std::string top_;
    std::vector<std::string> mounts_;
};

// A folder "data" with a file of 5,000 bytes, shown again at "view" and, with the whole tree,
// at "loop".
bool buildBoundTree(BindTree& tree) {
    tree.file("data/file", 5000);
    return tree.bind("data", "view") && tree.bind("", "loop");
}

TEST(MountPointTest, ABindMountOfTheTreesOwnFileSystemIsNotListed) {
    BindTree tree;
    ASSERT_TRUE(tree.made());
    if (!buildBoundTree(tree))
        GTEST_SKIP() << "cannot bind-mount here";
    LinuxFileSystem fileSystem;
    auto top = fileSystem.openListing(tree.top(), kEveryEntry);
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->openSubfolder("data", kEveryEntry), nullptr);
    EXPECT_EQ(top->openSubfolder("view", kEveryEntry), nullptr);
    EXPECT_EQ(top->openSubfolder("loop", kEveryEntry), nullptr);
    // Listed on its own, the bind mount is a tree of its own, and its folders are entered.
    auto view = fileSystem.openListing(tree.path("view"), kEveryEntry);
    ASSERT_NE(view, nullptr);
    bool fileListed = false;
    for (DirEntry entry; view->next(entry);)
        fileListed |= entry.name == "file";
    EXPECT_TRUE(fileListed);
    auto loop = fileSystem.openListing(tree.path("loop"), kEveryEntry);
    ASSERT_NE(loop, nullptr);
    EXPECT_NE(loop->openSubfolder("data", kEveryEntry), nullptr);
}

TEST(MountPointTest, TheDuplicateSearchEntersNoMountPointEither) {
    // The duplicate files dialog searches exactly the folders the walk enters.
    BindTree tree;
    ASSERT_TRUE(tree.made());
    if (!buildBoundTree(tree))
        GTEST_SKIP() << "cannot bind-mount here";
    std::unique_ptr<SearchFolder> top = openLinuxSearchRoot(tree.top());
    ASSERT_NE(top, nullptr);
    for (SearchEntry entry; top->next(entry);) {
    }
    EXPECT_NE(top->openSubfolder("data").folder, nullptr);
    EXPECT_EQ(top->openSubfolder("view").folder, nullptr);
    EXPECT_EQ(top->openSubfolder("loop").folder, nullptr);
}

TEST(MountPointTest, AWalkCountsTheFileOnceAndTheMountPointsAsEmptyFolders) {
    BindTree tree;
    ASSERT_TRUE(tree.made());
    if (!buildBoundTree(tree))
        GTEST_SKIP() << "cannot bind-mount here";
    DriveTable drives;
    drives.add(walktest::driveAt('t', tree.top()));
    LinuxFileSystem fileSystem;
    for (const unsigned threads : {0u, 4u}) {
        ScanModel model;
        walktest::prepareModel(model, "T:\\", 4096);
        if (threads == 0) {
            FolderWalk(model, fileSystem).WalkFolder(resolveScanDrive('T', drives), *model.root);
        } else {
            ParallelFolderWalk(model, fileSystem, threads)
                .WalkFolder(resolveScanDrive('T', drives), *model.root);
        }
        EXPECT_EQ(model.totals.TotalFiles.get(), 1) << threads << " threads";
        EXPECT_EQ(model.totals.TotalFolders.get(), 3) << threads << " threads";
        EXPECT_EQ(model.root->record.total(), 5000) << threads << " threads";
        EXPECT_EQ(countersOf(nodeAt(*model.root, {"view"}).record), Counters{});
        EXPECT_EQ(countersOf(nodeAt(*model.root, {"loop"}).record), Counters{});
    }
}

TEST(MountPointTest, AFolderBoundOverItselfWhileItsListingHadNoDescriptorIsNotOpenedAgain) {
    BindTree tree;
    ASSERT_TRUE(tree.made());
    tree.folder("a/b/c/d");
    const int status = inChildWithDescriptorLimit(64, [&] {
        LinuxFileSystem fileSystem;
        auto top = fileSystem.openListing(tree.top(), kEveryEntry);
        auto a = top ? top->openSubfolder("a", kEveryEntry) : nullptr;
        auto b = a ? a->openSubfolder("b", kEveryEntry) : nullptr;
        auto c = b ? b->openSubfolder("c", kEveryEntry) : nullptr;
        if (!c)
            return 1;
        // With every descriptor in use, each open makes the listing nearest the root give its
        // descriptor up: the top, a, then b.
        std::vector<int> held;
        for (int round = 0; round < 3; ++round) {
            for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
                held.push_back(fd);
            if (!c->openSubfolder("d", kEveryEntry))
                return 2;
        }
        for (int fd : held)
            close(fd);
        // "a" shown again on itself: the same folder, reached through another mount now.
        if (mount(tree.path("a").c_str(), tree.path("a").c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 77;
        }
        const bool reopened = b->openSubfolder("c", kEveryEntry) != nullptr;
        umount2(tree.path("a").c_str(), MNT_DETACH);
        return reopened ? 3 : 0;
    });
    if (status == 77)
        GTEST_SKIP() << "cannot lower the descriptor limit or bind-mount here";
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vorlent
