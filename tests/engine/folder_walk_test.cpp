// The folder walk on the in-memory file system, where listing order, sizes, attributes and
// failing folders are exactly what each test sets.

#include "engine/walk/folder_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/walk_fixtures.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/watching_file_system.h"

namespace vorlent {
namespace {

using walktest::Counters;
using walktest::countersOf;
using walktest::describeModel;
using walktest::nodeAt;
using walktest::prepareModel;
using walktest::treeIsConsistent;

// Holds a file system in memory whose folder /c is drive C, and a model reset for a 4096-byte
// cluster. A test adds files and folders, whose order of adding is their listing order, calls walk
// and reads the model. Tests that put a new file system in place of fs must add /c again, since
// the drive table still points there.
class FolderWalkTest : public ::testing::Test {
protected:
    FolderWalkTest() {
        fs.addFolder("/c");
        drives.add(walktest::driveAt('c', "/c"));
        prepareModel(model, "C:\\", 4096);
    }

    // Runs after the body even when an ASSERT ended it early, so each test of this fixture also
    // checks that the walk closed what it opened, after a stop or a failing folder too.
    void TearDown() override { EXPECT_EQ(fs.openListings(), 0) << "a listing was left open"; }

    // Walks drive C, as the letter C resolves in the drive table.
    void walk(WalkReport* report = nullptr) { walk(resolveScanDrive('C', drives), report); }
    // Fills the fixture's one model. Tests that walk more than once call prepareModel before each
    // further walk, so that the figures of one walk do not mix with those of the next.
    void walk(const ScanDrive& drive, WalkReport* report = nullptr) {
        FolderWalk(model, fs, report).WalkFolder(drive, *model.root);
    }

    const FolderNode& node(std::vector<std::string> names) {
        return nodeAt(*model.root, std::move(names));
    }

    // Gives the names in the order of the children list, which is what the ordering tests check.
    std::vector<std::string> childNames(const FolderNode& parent) {
        std::vector<std::string> names;
        for (const auto& child : parent.children)
            names.push_back(child->record.FolderName);
        return names;
    }

    // The occupied slots as "name size folder", largest first.
    std::vector<std::string> topSlots() {
        std::vector<std::string> slots;
        for (const TopFileEntry& entry : model.topFiles) {
            // A size of -1 marks an empty slot, so a file of 0 bytes is still listed. The occupied
            // slots stand in front, so the first empty one ends the list.
            if (entry.FileSize < 0)
                break;
            slots.push_back(entry.FileName + " " + std::to_string(entry.FileSize) + " " +
                            entry.FolderPath);
        }
        return slots;
    }

    MemoryFileSystem fs;
    DriveTable drives;
    ScanModel model;
};

TEST_F(FolderWalkTest, CountsFilesAndFoldersIntoEveryRecord) {
    // In /c and /c/s a subfolder comes before or between files. A walk that lost its place in the
    // parent while it was below would miss "twenty".
    fs.addFile("/c/ten", 10).addFolder("/c/s").addFile("/c/twenty", 20);
    fs.addFile("/c/s/five", 5).addFolder("/c/s/t").addFile("/c/s/t/one", 1);
    walk();

    struct Row {
        std::vector<std::string> folder;
        Counters expected;
    };
    // For the root, 10 + 20 bytes lie directly in it and 5 + 1 below. s is its direct subfolder
    // and t a deep one, while for s that same t is the direct subfolder.
    const Row rows[] = {
        {{},
         {.FileCount = 2,
          .FileBytes = 30,
          .SubFileCount = 2,
          .SubFileBytes = 6,
          .SubFolderCount = 1,
          .DeepFolderCount = 1}},
        {{"s"},
         {.FileCount = 1,
          .FileBytes = 5,
          .SubFileCount = 1,
          .SubFileBytes = 1,
          .SubFolderCount = 1,
          .DeepFolderCount = 0}},
        {{"s", "t"}, {.FileCount = 1, .FileBytes = 1}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(countersOf(node(row.folder).record), row.expected)
            << "folder " << ::testing::PrintToString(row.folder);
    }
    EXPECT_EQ(model.totals.TotalFiles.get(), 4);
    EXPECT_EQ(model.totals.TotalFolders.get(), 2);
    // Each of the four files is smaller than one cluster and leaves the rest of it unused: the
    // 10-byte file 4086 bytes, and so on.
    EXPECT_EQ(model.totals.FileSlackSum, (4096 - 10) + (4096 - 20) + (4096 - 5) + (4096 - 1));
    EXPECT_EQ(model.root->record.total(), 36);
    EXPECT_EQ(model.root->record.FolderName, "C:\\");
    EXPECT_TRUE(treeIsConsistent(model));
}

// Slack is the cluster size less the remainder of the file size. A size that divides evenly, 0
// included, therefore counts a whole cluster: with 4096, the sizes 0, 4096 and 8192 bring 4096
// each and 4097 brings 4095.
TEST_F(FolderWalkTest, SlackFollowsTheClusterSize) {
    struct Case {
        std::int64_t clusterSize;
        std::int64_t expectedSlack;
    };
    // Sizes 0, 1, 4095, 4096, 4097 and 8192.
    const Case cases[] = {
        {4096, 4096 + 4095 + 1 + 4096 + 4095 + 4096},
        {512, 512 + 511 + 1 + 512 + 511 + 512},
        {0, 0},  // no figures for the volume: no slack is counted
    };
    for (std::int64_t size : {0, 1, 4095, 4096, 4097, 8192}) {
        fs.addFile("/c/f" + std::to_string(size), size);
    }
    for (const Case& c : cases) {
        // The files stay the same for all three cases; only the model is reset, with another
        // cluster size. With size 0 the remainder must not be taken at all, as that would divide
        // by zero.
        prepareModel(model, "C:\\", c.clusterSize);
        walk();
        EXPECT_EQ(model.totals.FileSlackSum, c.expectedSlack) << "cluster " << c.clusterSize;
        EXPECT_EQ(model.root->record.FileBytes.get(), 0 + 1 + 4095 + 4096 + 4097 + 8192);
    }
}

TEST_F(FolderWalkTest, SizesAndSumsBeyondThirtyTwoBits) {
    // The LL suffix makes the shift a 64-bit one; 5 << 30 does not fit an int.
    const std::int64_t big = 5LL << 30;  // 5 GiB
    fs.addFile("/c/a/big1", big).addFile("/c/a/b/big2", big).addFile("/c/huge", 3 * big);
    walk();
    EXPECT_EQ(model.root->record.FileBytes.get(), 3 * big);
    // big1 in a and big2 in a/b both lie below the root, 10 GiB together. With the 15 GiB of huge
    // the total is 25 GiB.
    EXPECT_EQ(model.root->record.SubFileBytes.get(), 2 * big);
    EXPECT_EQ(model.root->record.total(), 5 * big);
    EXPECT_EQ(model.topFiles[0].FileSize, 3 * big);
    // Each size is a multiple of 4096, so each of the three files counts one full cluster of
    // slack.
    EXPECT_EQ(model.totals.FileSlackSum, 3 * 4096);
}

TEST_F(FolderWalkTest, OrdersEachSubfolderChildrenLargestFirstRightAfterItsWalk) {
    struct Case {
        std::vector<std::int64_t> totals;  // listing order; children named a, b, c, ...
        std::vector<std::string> expectedOrder;
    };
    const Case cases[] = {
        {{5, 100, 0}, {"b", "a", "c"}},
        {{7, 7, 7}, {"a", "b", "c"}},  // equal totals keep their listing order
        {{0, 3, 3, 9}, {"d", "b", "c", "a"}},
        {{1}, {"a"}},
    };
    for (const Case& c : cases) {
        fs = MemoryFileSystem{};
        fs.addFolder("/c");
        for (std::size_t i = 0; i < c.totals.size(); ++i) {
            // The folders to be ordered lie under p and not directly under /c, because the walk
            // leaves the top folder's children in listing order.
            const std::string folder = "/c/p/" + std::string(1, static_cast<char>('a' + i));
            fs.addFolder(folder);
            // Half the total directly in the folder, the rest one level below, so that
            // totals made of both FileBytes and SubFileBytes order the siblings.
            fs.addFile(folder + "/own", c.totals[i] / 2);
            // The subtraction keeps the total exact for odd numbers: 5 becomes 2 in the folder and
            // 3 below it.
            fs.addFile(folder + "/deeper/rest", c.totals[i] - c.totals[i] / 2);
        }
        prepareModel(model, "C:\\", 4096);
        walk();
        const FolderNode& parent = node({"p"});
        EXPECT_EQ(childNames(parent), c.expectedOrder)
            << "totals " << ::testing::PrintToString(c.totals);
        EXPECT_TRUE(treeIsConsistent(model));  // rows renumbered with the new order
    }
}

TEST_F(FolderWalkTest, LeavesTheTopFolderChildrenInListingOrder) {
    fs.addFile("/c/small/f", 1).addFile("/c/large/f", 100);
    walk();
    EXPECT_EQ(childNames(*model.root), (std::vector<std::string>{"small", "large"}));
    // Whoever needs the top folder's children ordered calls this after the walk. It must also
    // renumber the rows, because a child's row is its position among its siblings.
    orderChildren(*model.root);
    EXPECT_EQ(childNames(*model.root), (std::vector<std::string>{"large", "small"}));
    EXPECT_EQ(model.root->children[0]->row, 0u);
    EXPECT_EQ(model.root->children[1]->row, 1u);
}

TEST(CompareFolderTotalsTest, ComparesFileBytesPlusSubFileBytes) {
    struct Case {
        std::int64_t fileBytesA, subFileBytesA, fileBytesB, subFileBytesB;
        int expected;
    };
    // 6442450944. The case that uses it differs by just 1 between the two sides, so sums cut to 32
    // bits could not give the right sign.
    const std::int64_t large = 3LL << 31;
    const Case cases[] = {
        {10, 0, 5, 0, -1}, {0, 5, 10, 0, 1},
        {3, 4, 7, 0, 0},   {large, 0, 0, large - 1, -1},  // beyond 32 bits, no wrap
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FolderNode a;
        FolderNode b;
        a.record.FileBytes.set(c.fileBytesA);
        a.record.SubFileBytes.set(c.subFileBytesA);
        b.record.FileBytes.set(c.fileBytesB);
        b.record.SubFileBytes.set(c.subFileBytesB);
        EXPECT_EQ(CompareFolderTotals(a, b), c.expected);
        // Swapping the folders must turn the sign around and leave 0 as it is, as a sort needs. -1
        // means that the first folder is the larger one and goes in front.
        EXPECT_EQ(CompareFolderTotals(b, a), -c.expected);
    }
}

TEST_F(FolderWalkTest, TopFilesKeepTheLargestWithTheLaterOfEqualSizesFirst) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> sizes;  // files f1, f2, ... in listing order
        std::vector<int> expectedFiles;   // file numbers in slot order
    };
    // With equal sizes each new file goes in front of those before it. After 25 files the 20 slots
    // hold f25 down to f6, and f1 to f5 have been pushed out.
    std::vector<int> twentyFiveToSix;
    for (int file = 25; file >= 6; --file)
        twentyFiveToSix.push_back(file);
    // The same with 21 files: one too many, so just f1 falls out and f21 to f2 remain.
    std::vector<int> twentyOneToTwo;
    for (int file = 21; file >= 2; --file)
        twentyOneToTwo.push_back(file);
    // In the mixed case f3 has 9, f5 has 7 and f1 has 5. f2 and f4 both have 3, so the later f4
    // stands first, and f6 with 0 still takes the next empty slot.
    const Case cases[] = {
        {"25 equal sizes", std::vector<std::int64_t>(25, 7), twentyFiveToSix},
        {"a zero size enters an empty slot", {0}, {1}},
        {"21 zero sizes push the first out", std::vector<std::int64_t>(21, 0), twentyOneToTwo},
        {"mixed sizes", {5, 3, 9, 3, 7, 0}, {3, 5, 1, 4, 2, 6}},
        {"no files", {}, {}},
    };
    for (const Case& c : cases) {
        fs = MemoryFileSystem{};
        fs.addFolder("/c");
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            fs.addFile("/c/f" + std::to_string(i + 1), c.sizes[i]);
        }
        prepareModel(model, "C:\\", 4096);
        walk();
        std::vector<std::string> expected;
        for (int file : c.expectedFiles) {
            expected.push_back("f" + std::to_string(file) + " " +
                               std::to_string(c.sizes[static_cast<std::size_t>(file - 1)]) + " C:");
        }
        EXPECT_EQ(topSlots(), expected) << c.what;
        // Slots that no file reached must be as the reset left them, with size -1 and no name.
        for (std::size_t slot = expected.size(); slot < kTopFileSlots; ++slot) {
            EXPECT_EQ(model.topFiles[slot].FileSize, -1) << c.what;
            EXPECT_EQ(model.topFiles[slot].FileName, "") << c.what;
        }
    }
}

TEST_F(FolderWalkTest, TopFilesNameTheFolderPathWithNamesAsListed) {
    fs.addFile("/c/rootfile", 50).addFile("/c/Windows/System/driver.SYS", 70);
    fs.addFile("/c/Windows/win.ini", 60);
    walk();
    // The walk meets these files in another order than their sizes have. Files directly in the
    // root get the path "C:", without a backslash at its end.
    EXPECT_EQ(topSlots(), (std::vector<std::string>{"driver.SYS 70 C:\\Windows\\System",
                                                    "win.ini 60 C:\\Windows", "rootfile 50 C:"}));
}

TEST_F(FolderWalkTest, TopFilesOfferGoesByTheSlotsEvenWhenTheTableIsOutOfOrder) {
    // A table that is not largest first (never so after the scan's reset): the file still
    // takes the first slot whose size is at most its own.
    for (TopFileEntry& slot : model.topFiles)
        slot.FileSize = 0;
    // Slots 1 to 19 hold 0 and slot 20 holds 50. A test against the last slot alone would turn the
    // 10-byte file away; the search from the front finds slot 1 and moves the others down by one.
    model.topFiles.back().FileSize = 50;
    fs.addFile("/c/f", 10);
    walk();
    EXPECT_EQ(model.topFiles[0].FileName, "f");
    EXPECT_EQ(model.topFiles[0].FileSize, 10);
    EXPECT_EQ(model.topFiles.back().FileSize, 0);  // the 50 was pushed out of slot 20
}

TEST_F(FolderWalkTest, TopFilesPathsBeginWithTheRootTextWithoutItsBackslash) {
    fs.addFile("/c/a", 3).addFile("/c/sub/b", 4).addFile("/c/sub/deeper/c", 5);
    // S stands for a folder inside drive C. Its walk starts there, so "sub" does not show in its
    // paths and the file a above it is not met.
    drives.add(walktest::driveAt('s', "/c/sub"));
    // Builds the drive without resolveScanDrive, so that the root text can lack the backslash that
    // the resolved drives have.
    const auto handMade = [&](std::string rootText) {
        return ScanDrive{'C', std::move(rootText), *drives.find('c')};
    };
    struct Case {
        ScanDrive drive;
        std::vector<std::string> expectedSlots;
    };
    // The text before the first folder name is the root text less a backslash at its end: "C:\"
    // and "C:" both lead to "C:\sub\deeper". The letter keeps the case in which it was asked for,
    // so c gives "c:".
    const Case cases[] = {
        {resolveScanDrive('C', drives), {"c 5 C:\\sub\\deeper", "b 4 C:\\sub", "a 3 C:"}},
        {handMade("C:"), {"c 5 C:\\sub\\deeper", "b 4 C:\\sub", "a 3 C:"}},
        {resolveScanDrive('c', drives), {"c 5 c:\\sub\\deeper", "b 4 c:\\sub", "a 3 c:"}},
        // A letter naming a folder below another drive's root: the walk starts there.
        {resolveScanDrive('S', drives), {"c 5 S:\\deeper", "b 4 S:"}},
    };
    for (const Case& c : cases) {
        prepareModel(model, c.drive.rootText, 4096);
        walk(c.drive);
        EXPECT_EQ(topSlots(), c.expectedSlots) << c.drive.rootText;
    }
    // The same root text with and without the backslash gives the same model.
    prepareModel(model, "C:\\", 4096);
    walk(handMade("C:\\"));
    // The model as one text, so that the two walks are compared in all that describeModel writes
    // and not just in the slots.
    const std::string withBackslash = describeModel(model);
    prepareModel(model, "C:\\", 4096);
    walk(handMade("C:"));
    EXPECT_EQ(describeModel(model), withBackslash);
}

TEST_F(FolderWalkTest, NamesAndPathsKeepTheirCase) {
    fs.addFile("/c/Windows/Fonts/Arial.TTF", 9);
    walk();
    const FolderNode& windows = *model.root->children.at(0);
    EXPECT_EQ(windows.record.FolderName, "Windows");
    EXPECT_EQ(windows.imageIndex, kClosedFolder);
    EXPECT_EQ(windows.selectedImageIndex, kOpenFolder);
    const FolderNode& fonts = *windows.children.at(0);
    EXPECT_EQ(fonts.record.FolderName, "Fonts");
    EXPECT_EQ(model.topFiles[0].FolderPath, "C:\\Windows\\Fonts");
    EXPECT_EQ(model.topFiles[0].FileName, "Arial.TTF");
}

TEST_F(FolderWalkTest, EveryKindOfFileCountsAlike) {
    struct Case {
        const char* name;
        std::uint32_t attributes;
    };
    const Case cases[] = {
        {"plain", kArchive},
        {"readonly", kArchive | kReadOnly},
        {".hidden", kArchive | kHidden},
        {"socket", kSystem},
        {"all", kReadOnly | kHidden | kSystem | kArchive},
        {"none", 0},
    };
    for (const Case& c : cases) {
        fs.addFile(std::string("/c/") + c.name, 100, MemoryFileOptions{.attributes = c.attributes});
    }
    fs.addFolder("/c/.hiddenfolder").addFile("/c/.hiddenfolder/x", 1);
    walk();
    // The expected figures follow the length of the table, so a new case needs no other change.
    // The file in .hiddenfolder is kept apart as the one file below the root.
    EXPECT_EQ(model.root->record.FileCount.get(), std::ssize(cases));
    EXPECT_EQ(model.root->record.FileBytes.get(), 100 * std::ssize(cases));
    EXPECT_EQ(model.root->record.SubFileCount.get(), 1);
    EXPECT_EQ(model.root->record.SubFolderCount.get(), 1);
    EXPECT_EQ(model.totals.TotalFiles.get(), std::ssize(cases) + 1);
}

TEST_F(FolderWalkTest, FoldersThatCannotBeListedCountAsEmptyFolders) {
    fs.addFile("/c/locked/secret", 1000).addFile("/c/locked/inner/deep", 1);
    fs.addFile("/c/mounted/other", 2000).addFolder("/c/mounted/below");
    fs.addFile("/c/open/f", 7);
    fs.setUnreadable("/c/locked");
    // The folder gets a device number other than its parent's, which is how the walk can tell that
    // another volume begins there.
    fs.setDevice("/c/mounted", 2);  // another volume mounted inside the drive
    walk();
    EXPECT_EQ(countersOf(node({"locked"}).record), Counters{});
    EXPECT_EQ(countersOf(node({"mounted"}).record), Counters{});
    EXPECT_TRUE(node({"locked"}).children.empty());
    EXPECT_TRUE(node({"mounted"}).children.empty());
    // They are marked, so that the windows can tell them from folders that are empty.
    EXPECT_TRUE(node({"locked"}).unreadable);
    EXPECT_TRUE(node({"mounted"}).unreadable);
    EXPECT_FALSE(node({"open"}).unreadable);
    EXPECT_FALSE(model.root->unreadable);
    // All three folders count as direct subfolders, but inner and below, which lie in the two
    // closed ones, do not show as deep folders. The one file and its 7 bytes come from open.
    EXPECT_EQ(countersOf(model.root->record),
              (Counters{.SubFileCount = 1, .SubFileBytes = 7, .SubFolderCount = 3}));
    EXPECT_EQ(model.totals.TotalFolders.get(), 3);
    EXPECT_EQ(model.totals.TotalFiles.get(), 1);
    EXPECT_TRUE(treeIsConsistent(model));
}

TEST_F(FolderWalkTest, ADriveWithoutFilesLeavesEverythingEmpty) {
    struct Case {
        const char* what;
        // Changes the fresh file system before the walk, so both cases can share the same checks.
        std::function<void(MemoryFileSystem&)> setUp;
    };
    const Case cases[] = {
        {"empty root", [](MemoryFileSystem&) {}},
        {"unreadable root", [](MemoryFileSystem& f) { f.setUnreadable("/c"); }},
    };
    for (const Case& c : cases) {
        fs = MemoryFileSystem{};
        fs.addFolder("/c");
        c.setUp(fs);
        prepareModel(model, "C:\\", 4096);
        walk();
        EXPECT_EQ(countersOf(model.root->record), Counters{}) << c.what;
        EXPECT_TRUE(model.root->children.empty()) << c.what;
        // string_view compares the characters; comparing the two pointers would depend on whether
        // equal literals share an address. Only the root that could not be listed is marked,
        // although both cases leave the same empty figures.
        EXPECT_EQ(model.root->unreadable, std::string_view(c.what) == "unreadable root") << c.what;
        EXPECT_EQ(model.totals.TotalFiles.get(), 0) << c.what;
        EXPECT_EQ(model.totals.TotalFolders.get(), 0) << c.what;
        EXPECT_EQ(model.totals.FileSlackSum, 0) << c.what;
        for (const TopFileEntry& slot : model.topFiles)
            EXPECT_EQ(slot.FileSize, -1) << c.what;
        EXPECT_TRUE(model.duplicates.rows().empty()) << c.what;
    }
}

TEST_F(FolderWalkTest, ALetterWithoutVolumeWalksNothing) {
    fs.addFile("/c/f", 1);
    // Q has no entry in the drive table. The file in /c shows that the walk does not fall back to
    // another drive.
    walk(resolveScanDrive('Q', drives));
    EXPECT_EQ(countersOf(model.root->record), Counters{});
    EXPECT_EQ(model.totals.TotalFiles.get(), 0);
}

TEST_F(FolderWalkTest, AFileWithSeveralLinksBringsItsBytesOnceAtTheFirstLinkMet) {
    const MemoryFileOptions linked{.inode = 77, .linkCount = 3};
    fs.addFile("/c/a/copy", 5000, linked).addFile("/c/a/other", 10);
    fs.addFile("/c/b/copy", 5000, linked).addFile("/c/b/Copy2", 5000, linked);
    // A single-link file whose inode number happens to match counts on its own.
    fs.addFile("/c/b/single", 20, MemoryFileOptions{.inode = 77, .linkCount = 1});
    walk();
    // a is listed first, so its link brings the 5000 bytes, and the 10 of other make 5010. The two
    // links in b still count as files but bring no bytes, which leaves the 20 of single.
    EXPECT_EQ(countersOf(node({"a"}).record), (Counters{.FileCount = 2, .FileBytes = 5010}));
    EXPECT_EQ(countersOf(node({"b"}).record), (Counters{.FileCount = 3, .FileBytes = 20}));
    EXPECT_EQ(model.totals.TotalFiles.get(), 5);
    // 5000 bytes reach 904 bytes into a second cluster and leave 3192 of it. That slack, too, is
    // counted once for the three links.
    EXPECT_EQ(model.totals.FileSlackSum, (4096 - 5000 % 4096) + (4096 - 10) + (4096 - 20));
    EXPECT_EQ(topSlots(),
              (std::vector<std::string>{"copy 5000 C:\\a", "single 20 C:\\b", "other 10 C:\\a"}));
    // Every link still counts as a name.
    const std::vector<DuplicateRow> rows = model.duplicates.rows();
    // Copy2 folds to copy2 and has just one file, so the two links named copy make the single row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "copy");
    EXPECT_EQ(rows[0].count, 2);
}

TEST(InodeSetTest, HoldsEachInodeOnceThroughGrowth) {
    InodeSet set;
    // Zero and the value with all bits set are natural marks for an empty place in a table. They
    // are inserted here to show that the set holds them like any other number.
    std::vector<std::uint64_t> inodes = {0, 1, 2, ~std::uint64_t{0}};
    // Every third number from 1000 on, 1667 in all, which makes the set grow while it is being
    // filled. 1001 falls into a gap and so must be absent.
    for (std::uint64_t inode = 1000; inode < 1000 + 5000; inode += 3)
        inodes.push_back(inode);
    for (std::uint64_t inode : inodes)
        EXPECT_TRUE(set.insert(inode)) << inode;
    // The second insert must return false for each number, those put in before the set grew
    // included; a number lost in growing would come back as new.
    for (std::uint64_t inode : inodes)
        EXPECT_FALSE(set.insert(inode)) << inode;
    for (std::uint64_t inode : inodes)
        EXPECT_TRUE(set.contains(inode)) << inode;
    EXPECT_FALSE(set.contains(1001));
    EXPECT_EQ(set.size(), inodes.size());
    set.clear();
    EXPECT_FALSE(set.contains(0));
    EXPECT_FALSE(set.contains(1000));
    // After clear a number held before counts as new again, so nothing is left over from the
    // earlier content.
    EXPECT_TRUE(set.insert(1000));
}

TEST_F(FolderWalkTest, FeedsEveryFileNameButNoFolderNameToTheDuplicateIndex) {
    fs.addFile("/c/Readme.TXT", 1).addFile("/c/docs/readme.txt", 2);
    // The folder and the file share the name notes.txt. If folder names went into the index, this
    // pair would make a second row.
    fs.addFolder("/c/notes.txt").addFile("/c/docs/notes.txt", 3);
    fs.addFile("/c/unique", 4);
    walk();
    const std::vector<DuplicateRow> rows = model.duplicates.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "readme.txt");
    EXPECT_EQ(rows[0].count, 2);
    EXPECT_EQ(model.duplicates.duplicateCount(), 2);
}

TEST_F(FolderWalkTest, NamesAreBytesAndABackslashInANameStaysInThatName) {
    // "a\b" is one folder beside the folder a holding b: neither's files land in the other.
    fs.addFile("/c/a/b/inner", 1).addFile("/c/a\\b/outer", 100);
    const std::string invalidUtf8 = "Caf\xC3\xA9-\xFF\xFE-NAME";
    fs.addFile("/c/" + invalidUtf8 + "/x", 10).addFile("/c/line\nbreak/y", 20);
    fs.addFile("/c/line\nbreak/tab\tname.TXT", 30);
    walk();
    EXPECT_EQ(node({"a\\b"}).record.FileBytes.get(), 100);
    EXPECT_EQ(node({"a", "b"}).record.FileBytes.get(), 1);
    EXPECT_EQ(node({"a"}).record.SubFileBytes.get(), 1);
    const FolderNode& odd = node({invalidUtf8});
    EXPECT_EQ(odd.record.FolderName, invalidUtf8);
    EXPECT_EQ(odd.record.FileBytes.get(), 10);
    EXPECT_EQ(node({"line\nbreak"}).record.FileCount.get(), 2);
    EXPECT_EQ(model.topFiles[0].FileName, "outer");
    EXPECT_EQ(model.topFiles[0].FolderPath, "C:\\a\\b");
    EXPECT_EQ(model.topFiles[1].FileName, "tab\tname.TXT");
    EXPECT_EQ(model.topFiles[1].FolderPath, "C:\\line\nbreak");
    EXPECT_EQ(model.totals.TotalFiles.get(), 5);
    EXPECT_TRUE(treeIsConsistent(model));
}

TEST_F(FolderWalkTest, ReportsEachAddedFolderAndEachOrderingInTheOrderOfTheWalk) {
    fs.addFile("/c/a/x/f", 1).addFile("/c/a/y/f", 2).addFolder("/c/b");
    walktest::RecordingReport report;
    walk(&report);
    // A folder is reported when it is added to its parent and again when its own walk has ended,
    // so the lines nest: x and y are both ordered before a. b is ordered although it is empty, and
    // the top folder has no order line.
    EXPECT_EQ(report.lines,
              (std::vector<std::string>{"add C:\\ > a", "add a > x", "order x", "add a > y",
                                        "order y", "order a", "add C:\\ > b", "order b"}));
}

// Three levels deep (a > b > c), the stop is asked for while c's entry is handled in b.
TEST_F(FolderWalkTest, AStopThreeLevelsDeepEndsEveryFolderWithConsistentSums) {
    // In /c, a and b a file stands before the subfolder and another after it. The sums then show
    // which entries were handled before the stop and that those after it were not.
    fs.addFile("/c/r1", 1).addFolder("/c/a").addFile("/c/r2", 2).addFolder("/c/z");
    fs.addFile("/c/a/a1", 10).addFolder("/c/a/b").addFile("/c/a/a2", 20);
    fs.addFile("/c/a/b/b1", 100).addFolder("/c/a/b/c").addFile("/c/a/b/b2", 200);
    fs.addFile("/c/a/b/c/c1", 1000).addFolder("/c/a/b/c/d");

    class StopAt final : public walktest::RecordingReport {
    public:
        explicit StopAt(ScanModel& model) : model_(model) {}
        void folderAdded(const FolderNode& parent, const FolderNode& child) override {
            // The base class records the line first, so the folder at which the stop comes is
            // still in the report.
            RecordingReport::folderAdded(parent, child);
            if (child.record.FolderName == "c")
                model_.flags.ShutdownRequested = true;
        }

    private:
        ScanModel& model_;
    } report(model);
    walk(&report);

    // c is added but nothing in it is. The three open folders are still ordered from the inside
    // out, which is how a walk without a stop ends them too.
    EXPECT_EQ(report.lines, (std::vector<std::string>{"add C:\\ > a", "add a > b", "add b > c",
                                                      "order c", "order b", "order a"}));
    EXPECT_EQ(countersOf(node({"a", "b", "c"}).record), Counters{});
    // b1 came before c and is counted, b2 after it is not. c counts as a subfolder although it was
    // not walked.
    EXPECT_EQ(countersOf(node({"a", "b"}).record),
              (Counters{.FileCount = 1, .FileBytes = 100, .SubFolderCount = 1}));
    EXPECT_EQ(countersOf(node({"a"}).record), (Counters{.FileCount = 1,
                                                        .FileBytes = 10,
                                                        .SubFileCount = 1,
                                                        .SubFileBytes = 100,
                                                        .SubFolderCount = 1,
                                                        .DeepFolderCount = 1}));
    // r1 is the only direct file. Below are a1 and b1 with 10 + 100 bytes, a as the direct
    // subfolder, and b and c as the two deep ones. r2 and z come after a in the listing and were
    // not reached.
    EXPECT_EQ(countersOf(model.root->record), (Counters{.FileCount = 1,
                                                        .FileBytes = 1,
                                                        .SubFileCount = 2,
                                                        .SubFileBytes = 110,
                                                        .SubFolderCount = 1,
                                                        .DeepFolderCount = 2}));
    EXPECT_EQ(model.totals.TotalFolders.get(), 3);
    EXPECT_EQ(model.totals.TotalFiles.get(), 3);
    EXPECT_TRUE(treeIsConsistent(model));
}

// Whichever entry the stop comes at, nothing is handled after it and the sums agree.
TEST_F(FolderWalkTest, AStopAtAnyEntryHandlesNothingAfterIt) {
    fs.addFile("/c/r1", 1).addFolder("/c/a").addFile("/c/r2", 2);
    fs.addFile("/c/a/a1", 10).addFile("/c/a/b/b1", 100).addFolder("/c/a/b/empty");
    fs.addFile("/c/a/a2", 20).addFile("/c/z/z1", 3).addFile("/c/z/z2", 4);
    fs.setUnreadable("/c/a/b/empty");

    prepareModel(model, "C:\\", 4096);
    walk();
    const std::int64_t allFiles = model.totals.TotalFiles.get();
    int allEntries = 0;
    {
        testsupport::WatchingFileSystem counting(fs);
        prepareModel(model, "C:\\", 4096);
        FolderWalk(model, counting).WalkFolder(resolveScanDrive('C', drives), *model.root);
        // The number of entries that a full walk fetches is the range for the stops below, so each
        // fetch is the stopping point once.
        allEntries = counting.fetches();
    }
    // Makes sure that the loop below has entries to stop at in several folders.
    ASSERT_GT(allEntries, 10);

    for (int stopAt = 1; stopAt <= allEntries; ++stopAt) {
        prepareModel(model, "C:\\", 4096);
        // The round before left the request set, and this walk must begin without one.
        model.flags.ShutdownRequested = false;
        std::int64_t filesAtStop = -1;
        std::size_t nodesAtStop = 0;
        std::string lastEntry;
        const auto countNodes = [&] {
            std::size_t nodes = 0;
            forEachPreOrder(*model.root, [&](const FolderNode&) { ++nodes; });
            return nodes;
        };
        testsupport::WatchingFileSystem stopping(fs);
        stopping.onFetch = [&](const std::string&, const DirEntry& entry, int) {
            // The hook runs when an entry has been fetched and before the walk handles it. The
            // figures taken here leave that entry out, so equal figures at the end show that it
            // was not handled either.
            if (stopping.fetches() == stopAt) {
                model.flags.ShutdownRequested = true;
                filesAtStop = model.totals.TotalFiles.get();
                nodesAtStop = countNodes();
                lastEntry = std::string(entry.name);
            }
        };
        FolderWalk(model, stopping).WalkFolder(resolveScanDrive('C', drives), *model.root);
        // The entry in hand when the stop came is handled only if it was a listing's first,
        // "." here, which changes nothing.
        EXPECT_EQ(model.totals.TotalFiles.get(), filesAtStop) << "stop at " << lastEntry;
        EXPECT_EQ(countNodes(), nodesAtStop) << "stop at " << lastEntry;
        EXPECT_LE(model.totals.TotalFiles.get(), allFiles);
        // The sums must agree with the nodes at each stopping point, which requires that folders
        // cut short still pass their figures up.
        EXPECT_TRUE(treeIsConsistent(model)) << "stop at entry " << stopAt;
    }
    model.flags.ShutdownRequested = false;
}

TEST_F(FolderWalkTest, CountsFilesAsTheyComeAndFoldersWhenTheirWalkEnds) {
    fs.addFile("/c/f1", 1).addFile("/c/a/f2", 2).addFile("/c/a/b/f3", 3).addFile("/c/f4", 4);
    std::vector<std::string> seen;
    testsupport::WatchingFileSystem watching(fs);
    watching.onFetch = [&](const std::string&, const DirEntry& entry, int) {
        seen.push_back(std::string(entry.name) + " " +
                       std::to_string(model.totals.TotalFiles.get()) + "/" +
                       std::to_string(model.totals.TotalFolders.get()));
    };
    FolderWalk(model, watching).WalkFolder(resolveScanDrive('C', drives), *model.root);
    // Each line: the entry just fetched and the counts at that moment.
    EXPECT_EQ(seen,
              (std::vector<std::string>{". 0/0", ".. 0/0", "f1 0/0", "a 1/0", ". 1/0", ".. 1/0",
                                        "f2 1/0", "b 2/0", ". 2/0", ".. 2/0", "f3 2/0", "f4 3/2"}));
}

TEST(FolderWalkDeepTest, WalksTensOfThousandsOfLevelsWithoutRecursion) {
    // With a nested call for each level, 20000 of them would be on the stack at once. The walk
    // must keep its open folders in a structure of its own instead.
    constexpr int kDepth = 20000;
    walktest::DeepChainFileSystem fs(kDepth);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    ScanModel model;
    prepareModel(model, "C:\\", 4096);
    FolderWalk(model, fs).WalkFolder(resolveScanDrive('C', drives), *model.root);
    // This test does not use the fixture, so its TearDown does not run and the open listings are
    // checked here.
    EXPECT_EQ(fs.openListings(), 0);
    EXPECT_EQ(model.totals.TotalFolders.get(), kDepth);
    EXPECT_EQ(model.totals.TotalFiles.get(), 1);
    // Of the 20000 folders one is the root's direct subfolder and the remaining 19999 are deep.
    // The single file at the bottom brings its 1 byte up through every level.
    EXPECT_EQ(countersOf(model.root->record), (Counters{.SubFileCount = 1,
                                                        .SubFileBytes = 1,
                                                        .SubFolderCount = 1,
                                                        .DeepFolderCount = kDepth - 1}));
    // The file's folder path holds every level.
    EXPECT_EQ(model.topFiles[0].FolderPath.size(), 2 + 2 * static_cast<std::size_t>(kDepth));
    EXPECT_TRUE(treeIsConsistent(model));
}

}  // namespace
}  // namespace vorlent
