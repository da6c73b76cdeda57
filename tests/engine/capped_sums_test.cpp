// Sums past the largest 64-bit value: sparse files let any user make them. Every sum and
// product stops at the largest value, in both walks, on the in-memory file system and on a
// real tree of files of 2^62 bytes; such a figure is shown as that value and sorts above every
// smaller one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/capped_sum.h"
#include "engine/fs/linux_file_system.h"
#include "engine/fs/volume.h"
#include "engine/value_format.h"
#include "engine/walk/folder_walk.h"
#include "engine/walk/parallel_folder_walk.h"
#include "tests/engine/parallel_walk_fixtures.h"
#include "tests/engine/scratch_mounts.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

using walktest::nodeAt;
using walktest::prepareModel;

// Every figure the tests below expect to stop is compared with these two, the ends of the signed
// 64-bit range.
constexpr std::int64_t kMax = kLargestFigure;
constexpr std::int64_t kMin = kSmallestFigure;
// Half of 2^63. One such value is exact, while two of them make 2^63, one past kMax, so a pair of
// files is enough to reach the limit.
constexpr std::int64_t kHuge = std::int64_t{1} << 62;
// The entry 0 repeats the sequential walk that produced the expected description, so the loops
// also compare that walk with a second run of itself.
constexpr unsigned kWalks[] = {0, 2, 8};  // 0: the sequential walk

// The model a walk of the drive leaves, its root's children ordered as the scan orders them.
// (The tree's sums are not checked against a plain sum of its children, which would wrap.)
std::unique_ptr<ScanModel> walkDrive(FileSystem& fileSystem, const ScanDrive& drive,
                                     unsigned threads, std::int64_t clusterSize) {
    auto model = std::make_unique<ScanModel>();
    prepareModel(*model, drive.rootText, clusterSize);
    if (threads == 0) {
        FolderWalk(*model, fileSystem).WalkFolder(drive, *model->root);
    } else {
        ParallelFolderWalk(*model, fileSystem, threads).WalkFolder(drive, *model->root);
    }
    // The order depends on the folders' totals, so it is made only after the walk has returned.
    // The tests rely on it when they read the last child as the smallest folder.
    orderChildren(*model->root);
    return model;
}

TEST(CappedSumTest, SumsAndProductsStopAtTheLargestAndTheSmallestValue) {
    struct Case {
        std::int64_t a, b, sum, product;
    };
    // The pairs stand on both sides of each limit. 3037000499 squared is 9223372030926249001 and
    // still fits, while 3037000500 squared is 9223372037000250000 and stops at kMax. kMin times -1
    // would be 2^63, one too large, so it gives kMax, and kMin plus kMax is exactly -1, so a sum
    // of opposite signs must not be capped.
    const std::vector<Case> cases = {
        {2, 3, 5, 6},
        {kHuge, kHuge, kMax, kMax},
        {kMax, 1, kMax, kMax},
        {kMax, 0, kMax, 0},
        {kMax - 1, 1, kMax, kMax - 1},
        {kMax - 1, 2, kMax, kMax},
        {kMax, kMax, kMax, kMax},
        {kMin, -1, kMin, kMax},
        {kMin, kMax, -1, kMin},
        {-kHuge, -kHuge, kMin, kMax},
        {kHuge, -3, kHuge - 3, kMin},
        {std::int64_t{3037000499}, std::int64_t{3037000499}, 6074000998,
         std::int64_t{9223372030926249001}},
        {std::int64_t{3037000500}, std::int64_t{3037000500}, 6074001000, kMax},
    };
    // Both functions are called with the arguments swapped as well, since a check that looks at
    // the sign or size of one operand only could pass in one order and fail in the other.
    for (const Case& c : cases) {
        EXPECT_EQ(cappedSum(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(cappedSum(c.b, c.a), c.sum) << c.b << " + " << c.a;
        EXPECT_EQ(cappedProduct(c.a, c.b), c.product) << c.a << " x " << c.b;
        EXPECT_EQ(cappedProduct(c.b, c.a), c.product) << c.b << " x " << c.a;
    }
    // The slack answers like a capped product: 3 times 2^62 stops at kMax, while 1000 times 2048
    // stays exact at 2048000.
    EXPECT_EQ(FolderSlack(3, kHuge), kMax);
    EXPECT_EQ(FolderSlack(1000, 2048), 2048000);
}

TEST(CappedSumTest, CountersStopAtTheLargestValueWhoeverAdds) {
    Counter counter;
    counter.add(kHuge);
    counter.add(kHuge);
    EXPECT_EQ(counter.get(), kMax);
    // Once at the limit a counter stays there; a further add must not wrap it to a negative value.
    counter.add(1);
    EXPECT_EQ(counter.get(), kMax);

    Counter shared;
    {
        // The vector of jthreads joins them when this block ends, so the counter is read only
        // after the last add. Each add is 2^52, and 2048 of them reach 2^63. One thread makes
        // 1000, so the limit is passed only by the adds of several threads together, and the rest
        // of the 4000 must leave the value alone.
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < 4; ++thread) {
            threads.emplace_back([&shared] {
                for (int step = 0; step < 1000; ++step)
                    shared.addShared(kHuge / 1024);
            });
        }
    }
    EXPECT_EQ(shared.get(), kMax);

    FolderRecord record;
    // Each part fits by itself; only their sum in total() passes the limit.
    record.FileBytes.set(kHuge);
    record.SubFileBytes.set(kHuge);
    EXPECT_EQ(record.total(), kMax);
}

TEST(CappedSumTest, FoldersNearTheLargestValueSortAsTheirTotals) {
    FolderNode parent;
    // The children are made unsorted, with kMax at indexes 2 and 4 and kMax - 1 at index 1. The
    // comparisons below use these indexes, so they have to run before orderChildren moves the
    // children.
    for (std::int64_t total : {std::int64_t{1000}, kMax - 1, kMax, std::int64_t{0}, kMax}) {
        auto child = std::make_unique<FolderNode>();
        child->record.FolderName = std::to_string(total);
        child->record.FileBytes.set(total);
        parent.addChild(std::move(child));
    }
    const auto named = [&](std::size_t row) { return parent.children[row]->record.FolderName; };
    // -1 puts the larger total first. The two totals differ by one byte, a difference that would
    // vanish if they were compared as doubles, since both round to 2^63.
    EXPECT_EQ(CompareFolderTotals(*parent.children[2], *parent.children[1]), -1);
    EXPECT_EQ(CompareFolderTotals(*parent.children[1], *parent.children[2]), 1);
    EXPECT_EQ(CompareFolderTotals(*parent.children[2], *parent.children[4]), 0);
    orderChildren(parent);
    // The two that stopped at the largest value keep their listing order.
    EXPECT_EQ(parent.children[0].get()->row, 0u);
    EXPECT_EQ(named(0), std::to_string(kMax));
    EXPECT_EQ(named(1), std::to_string(kMax));
    EXPECT_EQ(named(2), std::to_string(kMax - 1));
    EXPECT_EQ(named(3), "1000");
    EXPECT_EQ(named(4), "0");
}

TEST(CappedSumTest, SizesAndCountsNearTheLargestValueAreWrittenExactly) {
    const ValueFormat format;
    constexpr std::int64_t kGiga = std::int64_t{1} << 30;
    // Below a twentieth of a gb the tenths round down, from it up.
    constexpr std::int64_t kLastWholeGiga = kMax - kGiga + 1;
    // kLastWholeGiga is 2^63 - 2^30, exactly 8589934591 gb. A twentieth of a gb is 53687091.2
    // bytes, so adding 53687091 still shows .0 and adding 53687092 shows .1. kMax is one byte
    // short of 8589934592 gb and rounds up to it. Doubles of this size lie 1024 bytes apart and
    // could not tell the two middle cases from each other.
    const std::vector<std::pair<std::int64_t, const char*>> sizes = {
        {kHuge, "4294967296.0 gb"},
        {kLastWholeGiga, "8589934591.0 gb"},
        {kLastWholeGiga + 53687091, "8589934591.0 gb"},
        {kLastWholeGiga + 53687092, "8589934591.1 gb"},
        {kMax - 1, "8589934592.0 gb"},
        {kMax, "8589934592.0 gb"},
    };
    for (const auto& [size, text] : sizes)
        EXPECT_EQ(format.FormatSize(size), text) << size;
    EXPECT_EQ(format.FormatCount(kMax - 1), "9,223,372,036,854,775,806");
    // kMin + 1 is the negative of kMax, so the same digits and separators as for a positive count
    // are expected after the sign.
    EXPECT_EQ(format.FormatCount(kMin + 1), "-9,223,372,036,854,775,807");
}

// Files of 2^62 bytes: two in one folder, two in folders of their own below another, one with
// two links; and a folder of 1000 bytes, which must sort below them all.
void buildHugeFiles(MemoryFileSystem& fs) {
    fs.addFile("/c/small/f", 1000);
    fs.addFile("/c/huge/a", kHuge).addFile("/c/huge/b", kHuge);
    fs.addFile("/c/deep/x/a", kHuge).addFile("/c/deep/y/b", kHuge);
    // Both names carry inode 9 and so stand for one file, whose bytes the walk counts once, at
    // "a". The folder reaches kMax through "a" and "b" either way, so it is the total of 0 for
    // "again" that shows the second name added nothing.
    const MemoryFileOptions linked{.inode = 9, .linkCount = 2};
    fs.addFile("/c/linked/a", kHuge, linked).addFile("/c/linked/again/a", kHuge, linked);
    fs.addFile("/c/linked/b", kHuge);
}

TEST(CappedSumTest, WalksOfHugeFilesStopAtTheLargestValue) {
    MemoryFileSystem fs;
    fs.addFolder("/c");
    buildHugeFiles(fs);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    // The drive was added as 'c' and is asked for as 'C'; the letter's case makes no difference.
    const ScanDrive drive = resolveScanDrive('C', drives);
    // Clusters so large that the slack sum passes the largest value too.
    const std::string expected = paralleltest::describeWholeModel(*walkDrive(fs, drive, 0, kHuge));
    for (unsigned threads : kWalks) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        const auto model = walkDrive(fs, drive, threads, kHuge);
        EXPECT_EQ(paralleltest::describeWholeModel(*model), expected);
        const FolderNode& root = *model->root;
        EXPECT_EQ(root.record.total(), kMax);
        EXPECT_EQ(root.record.SubFileBytes.get(), kMax);
        EXPECT_EQ(nodeAt(root, {"huge"}).record.FileBytes.get(), kMax);
        EXPECT_EQ(nodeAt(root, {"deep"}).record.SubFileBytes.get(), kMax);
        EXPECT_EQ(nodeAt(root, {"linked"}).record.total(), kMax);
        EXPECT_EQ(nodeAt(root, {"linked", "again"}).record.total(), 0);
        EXPECT_EQ(model->totals.FileSlackSum, kMax);
        // The second name of the linked file counts as a file although it adds no bytes: 1 in
        // "small", 2 in "huge", 2 in "deep" and 3 in "linked".
        EXPECT_EQ(model->totals.TotalFiles.get(), 8);
        // This has to hold before back() is read. The three huge folders tie at kMax, so only the
        // place of "small" is checked.
        ASSERT_EQ(root.children.size(), 4u);
        EXPECT_EQ(root.children.back()->record.FolderName, "small");
        EXPECT_EQ(ValueFormat().FormatSize(root.record.total()), "8589934592.0 gb");
    }
}

TEST(CappedSumTest, ARealTreeOfHugeSparseFilesStopsAtTheLargestValue) {
    // A memory volume holds files of 2^62 bytes: one mounted for the test, else /dev/shm.
    auto scratch = std::make_unique<testmounts::ScratchMounts>();
    std::string top = "t";
    if (!scratch->made() || !scratch->mountMemoryVolume(top)) {
        // Here the scratch folder itself lies on a memory volume, so nothing is mounted and top
        // becomes empty. The lambda below then leaves relative paths as they are, and the drive is
        // added at ".".
        scratch = std::make_unique<testmounts::ScratchMounts>("/dev/shm");
        top = "";
        if (!scratch->made())
            GTEST_SKIP() << "no memory volume to make huge sparse files on";
    }
    const auto at = [&](const std::string& relative) {
        return top.empty() ? relative : top + "/" + relative;
    };
    scratch->folder(at("small"));
    ASSERT_TRUE(scratch->file(at("small/f"), 1000));
    // The first huge file finds out whether the volume takes such a size, and a refusal skips the
    // test. After that success, a refusal of the other files is a failure.
    if (!scratch->file(at("huge/a"), kHuge))
        GTEST_SKIP() << "the volume holds no file of 2^62 bytes";
    ASSERT_TRUE(scratch->file(at("huge/b"), kHuge));
    ASSERT_TRUE(scratch->file(at("deep/x/a"), kHuge));
    ASSERT_TRUE(scratch->file(at("deep/y/b"), kHuge));

    DriveTable drives;
    drives.add(walktest::driveAt('t', scratch->path(top.empty() ? "." : top)));
    LinuxFileSystem fileSystem;
    const ScanDrive drive = resolveScanDrive('T', drives);
    const std::string expected =
        paralleltest::describeWholeModel(*walkDrive(fileSystem, drive, 0, 4096));
    for (unsigned threads : kWalks) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        const auto model = walkDrive(fileSystem, drive, threads, 4096);
        EXPECT_EQ(paralleltest::describeWholeModel(*model), expected);
        const FolderNode& root = *model->root;
        EXPECT_EQ(root.record.total(), kMax);
        EXPECT_EQ(nodeAt(root, {"huge"}).record.total(), kMax);
        EXPECT_EQ(nodeAt(root, {"deep"}).record.total(), kMax);
        EXPECT_EQ(nodeAt(root, {"small"}).record.total(), 1000);
        ASSERT_EQ(root.children.size(), 3u);
        EXPECT_EQ(root.children.back()->record.FolderName, "small");
        EXPECT_EQ(ValueFormat().FormatSize(nodeAt(root, {"huge"}).record.total()),
                  "8589934592.0 gb");
        // Four files have 2^62 bytes and one has 1000, so the fourth place must still hold a huge
        // one.
        EXPECT_EQ(model->topFiles[3].FileSize, kHuge);
    }
}

// A record's counts of folders are 32 bits: they stop at their largest value and never wrap
// round, and never go below 0.
TEST(CappedSumTest, CountsOfFoldersStopAtTheirLargestValue) {
    FolderCounter count;
    count.set(4'294'967'290);
    count.add(3);
    EXPECT_EQ(count.get(), 4'294'967'293);
    count.add(100);
    EXPECT_EQ(count.get(), 4'294'967'295);
    count.set(5'000'000'000);
    EXPECT_EQ(count.get(), 4'294'967'295);
    count.set(-1);
    EXPECT_EQ(count.get(), 0);
}

}  // namespace
}  // namespace vorlent
