// The walk on several threads, on the in-memory file system: on every fixture it leaves the
// very model the sequential walk leaves, whatever the number of threads and their timing; a
// stop leaves consistent sums with every thread ended and every listing closed; the running
// totals grow while it walks; and the listings open at once stay few on a wide tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/search/search_threads.h"
#include "engine/value_format.h"
#include "engine/walk/parallel_folder_walk.h"
#include "engine/walk/walk_pool.h"
#include "engine/walk/walk_threads.h"
#include "tests/engine/parallel_walk_fixtures.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/watching_file_system.h"

namespace vorlent {
namespace {

using paralleltest::buildEqualSizes;
using paralleltest::buildHardLinks;
using paralleltest::name;
using paralleltest::walkToText;
using testsupport::WatchingFileSystem;
using walktest::Counters;
using walktest::countersOf;
using walktest::prepareModel;
using walktest::treeIsConsistent;

constexpr unsigned kThreadCounts[] = {1, 2, 8};

// Sanitizers slow the walks down tens of times: a sanitized build repeats each walk fewer
// times, which still varies the timing, and keeps the suite inside its time on small machines.
#ifdef VORLENT_SANITIZED_BUILD
constexpr int kRepeatDivisor = 4;
#else
constexpr int kRepeatDivisor = 1;
#endif

int repeats(int runs) {
    return std::max(1, runs / kRepeatDivisor);
}

// Trees whose walks differ in how they are split over threads, each built below /c.
struct Fixture {
    const char* what;
    std::function<void(MemoryFileSystem&)> build;
    int runs = 12;  // walks per thread count
    // The walk's root text; its letter picks the drive: C is /c, Q is /c/q.
    std::string_view rootText = "C:\\";
    std::function<void(ScanModel&)> prepare = {};
};

void buildSumsAndNames(MemoryFileSystem& fs) {
    fs.addFile("/c/ten", 10).addFolder("/c/s").addFile("/c/twenty", 20);
    fs.addFile("/c/s/five", 5).addFolder("/c/s/t").addFile("/c/s/t/one", 1);
    fs.addFile("/c/Windows/System32/kernel.DLL", 700).addFile("/c/Windows/win.ini", 70);
    fs.addFile("/c/attrs/.hidden", 3, MemoryFileOptions{.attributes = kArchive | kHidden});
    fs.addFile("/c/attrs/device", 0, MemoryFileOptions{.attributes = kSystem});
    fs.addFile("/c/attrs/readonly", 9, MemoryFileOptions{.attributes = kArchive | kReadOnly});
    fs.addFile("/c/a/b/inner", 1).addFile("/c/a\\b/outer", 100);
    fs.addFile("/c/Caf\xC3\xA9-\xFF/x", 10).addFile("/c/line\nbreak/tab\tname.TXT", 30);
    fs.addFile("/c/big/five-gib", 5LL << 30).addFile("/c/big/deeper/fifteen-gib", 15LL << 30);
}

void buildUnlistable(MemoryFileSystem& fs) {
    fs.addFile("/c/locked/secret", 1000).addFile("/c/locked/inner/deep", 1);
    fs.addFile("/c/mounted/other", 2000).addFolder("/c/mounted/below");
    fs.addFile("/c/open/f", 7).addFolder("/c/open/empty").addFolder("/c/open/empty2/empty3");
    fs.addFolder("/c/open/later").addFile("/c/open/later/g", 8);
    fs.setUnreadable("/c/locked").setUnreadable("/c/open/later");
    fs.setDevice("/c/mounted", 2);
    for (int folder = 0; folder < 30; ++folder)
        fs.addFolder("/c/empties/" + name("e", folder));
}

void buildSiblingOrders(MemoryFileSystem& fs) {
    // Totals 5, 100, 0; three equal ones; and the same one level further down.
    const std::int64_t totals[] = {5, 100, 0, 7, 7, 7};
    for (const char* parent : {"/c/p", "/c/q/r"}) {
        for (int child = 0; child < 6; ++child) {
            const std::string folder = std::string(parent) + "/" + name("k", child);
            fs.addFile(folder + "/own", totals[child] / 2);
            fs.addFile(folder + "/deeper/rest", totals[child] - totals[child] / 2);
        }
    }
}

void buildDeepChain(MemoryFileSystem& fs) {
    std::string folder = "/c";
    for (int level = 0; level < 400; ++level) {
        fs.addFile(folder + "/f", level);
        if (level % 50 == 0)
            fs.addFile(folder + "/side/g", 2 * level);
        folder += "/d";
        fs.addFolder(folder);
    }
}

// Wider than all the threads' queues together.
void buildWide(MemoryFileSystem& fs) {
    for (int folder = 0; folder < 700; ++folder) {
        const std::string path = "/c/wide/" + name("w", folder);
        fs.addFolder(path);
        if (folder % 7 == 0)
            fs.addFile(path + "/f", folder % 100);
        if (folder % 11 == 0)
            fs.addFile(path + "/sub/g", folder % 13);
    }
    for (int file = 0; file < 2000; ++file)
        fs.addFile("/c/flat/" + name("file", file), file % 37);
}

void buildNames(MemoryFileSystem& fs) {
    fs.addFile("/c/Readme.TXT", 1).addFile("/c/docs/readme.txt", 2);
    fs.addFile("/c/docs/old/README.txt", 3).addFile("/c/other/ReadMe.Txt", 4);
    fs.addFolder("/c/notes.txt").addFile("/c/docs/notes.txt", 3);
    for (int folder = 0; folder < 100; ++folder) {
        for (int copy = 0; copy < 5; ++copy) {
            const char* spelling = copy % 2 == 0 ? "X.dat" : "x.DAT";
            fs.addFile("/c/copies/" + name("c", folder) + "/" + name("n", copy) + "/" + spelling,
                       copy);
        }
        fs.addFile("/c/copies/" + name("c", folder) + "/" + name("only", folder), 1);
    }
}

// A random tree of every kind of entry: sizes from a few values (many ties), names from a few
// in varied case, links, folders that cannot be listed or lie on another volume.
void buildRandom(MemoryFileSystem& fs, unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&](int below) { return static_cast<int>(random() % below); };
    std::vector<std::string> folders = {"/c"};
    const char* names[] = {"a.txt", "A.TXT", "b", "B", "readme", "ReadMe", "data.bin", "x"};
    const std::int64_t sizes[] = {0, 1, 7, 7, 100, 4096, 4097, 1 << 20};
    for (int step = 0; step < 1500; ++step) {
        const std::string& parent =
            folders[static_cast<std::size_t>(pick(static_cast<int>(folders.size())))];
        const int kind = pick(100);
        const std::string entry = parent + "/" + names[pick(8)] + std::to_string(pick(40));
        if (kind < 15 && parent.size() < 60) {
            fs.addFolder(entry);
            folders.push_back(entry);
            if (pick(50) == 0)
                fs.setUnreadable(entry);
            if (pick(80) == 0)
                fs.setDevice(entry, 2);
        } else if (kind < 22) {
            fs.addFile(entry, sizes[pick(4)] * 1000 + 11,
                       MemoryFileOptions{.inode = 5000u + static_cast<unsigned>(pick(30)),
                                         .linkCount = 2});
        } else {
            fs.addFile(entry, sizes[pick(8)] + pick(3));
        }
    }
}

// A table that the walk's files must find their places in: largest first, with paths of
// their own.
void prepareFilledTable(ScanModel& model) {
    const std::int64_t sizes[] = {900, 500, 500, 100, 7, 7, 1};
    for (std::size_t slot = 0; slot < std::size(sizes); ++slot) {
        model.topFiles[slot] = {name("before", static_cast<int>(slot)), sizes[slot],
                                "P:\\" + name("path", static_cast<int>(slot))};
    }
    for (std::size_t slot = std::size(sizes); slot < kTopFileSlots; ++slot)
        model.topFiles[slot].FolderPath = "P:\\" + name("empty", static_cast<int>(slot));
}

// Out of largest-first order the offers depend on each other, as the slots are searched in
// order: the walk on several threads leaves it to the sequential walk.
void prepareTableOutOfOrder(ScanModel& model) {
    model.topFiles[0] = {"small", 1, "P:\\x"};
    model.topFiles[1] = {"large", 1000, "P:\\y"};
}

const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = {
        {"sums and names", buildSumsAndNames},
        {"folders that cannot be listed", buildUnlistable},
        {"sibling orders", buildSiblingOrders},
        {"deep chain", buildDeepChain, 6},
        {"wide folders", buildWide, 6},
        {"equal sizes", buildEqualSizes},
        {"names in varied case", buildNames, 6},
        {"hard links", buildHardLinks},
        {"random tree 1", [](MemoryFileSystem& fs) { buildRandom(fs, 1); }, 8},
        {"random tree 2", [](MemoryFileSystem& fs) { buildRandom(fs, 2); }, 8},
        {"root text without backslash", buildEqualSizes, 5, "C:"},
        {"a drive whose root is a folder below another's", buildSiblingOrders, 5, "Q:\\"},
        {"a table filled before", buildHardLinks, 10, "C:\\", prepareFilledTable},
        {"a table out of order", buildEqualSizes, 3, "C:\\", prepareTableOutOfOrder},
        {"a stop before the walk", buildSumsAndNames, 5, "C:\\",
         [](ScanModel& model) { model.flags.ShutdownRequested = true; }},
    };
    return all;
}

TEST(ParallelWalkTest, GivesTheSequentialWalksModelWhateverTheThreadsAndTheirTiming) {
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.what);
        MemoryFileSystem fs;
        fs.addFolder("/c");
        fixture.build(fs);
        DriveTable drives;
        drives.add(walktest::driveAt('c', "/c"));
        drives.add(walktest::driveAt('q', "/c/q"));
        ScanDrive drive = resolveScanDrive(fixture.rootText.front(), drives);
        drive.rootText = fixture.rootText;
        const std::string expected = walkToText(fs, drive, 0, 4096, fixture.prepare);
        ASSERT_EQ(expected.find("inconsistent"), std::string::npos) << expected;
        for (unsigned threads : kThreadCounts) {
            for (int run = 0; run < repeats(fixture.runs); ++run) {
                const std::string got = walkToText(fs, drive, threads, 4096, fixture.prepare);
                ASSERT_EQ(got, expected) << threads << " threads, run " << run;
                ASSERT_EQ(fs.openListings(), 0) << "a listing was left open";
            }
        }
    }
}

TEST(ParallelWalkTest, WalksAgainIntoAFilledModelAsTheSequentialWalkDoes) {
    // A second walk of one object adds to the figures, and counts no hard-linked file twice:
    // first drive D, the folder /c/a, then drive C, which holds it.
    MemoryFileSystem fs;
    fs.addFolder("/c");
    buildHardLinks(fs);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    drives.add(walktest::driveAt('d', "/c/a"));
    const ScanDrive driveC = resolveScanDrive('C', drives);
    const ScanDrive driveD = resolveScanDrive('D', drives);
    const auto twice = [&](unsigned threads) {
        ScanModel model;
        prepareModel(model, "C:\\", 4096);
        if (threads == 0) {
            FolderWalk walk(model, fs);
            walk.WalkFolder(driveD, *model.root);
            walk.WalkFolder(driveC, *model.root);
        } else {
            ParallelFolderWalk walk(model, fs, threads);
            walk.WalkFolder(driveD, *model.root);
            walk.WalkFolder(driveC, *model.root);
        }
        return paralleltest::describeWholeModel(model);
    };
    const std::string expected = twice(0);
    for (unsigned threads : kThreadCounts)
        EXPECT_EQ(twice(threads), expected) << threads << " threads";
}

// Stops the walk when a chosen listing is opened, or at a chosen entry of a chosen folder.
struct StopCase {
    int stopAtOpen = 0;  // the n-th listing opened, 1 the first; 0: not at an open
    std::string stopInFolder;
    int stopAtEntry = 0;  // index of the entry fetched in that folder
};

TEST(ParallelWalkTest, AStopEndsEveryThreadWithConsistentSumsAndEveryListingClosed) {
    MemoryFileSystem fs;
    fs.addFolder("/c");
    buildWide(fs);
    buildDeepChain(fs);
    buildHardLinks(fs);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));

    std::vector<StopCase> cases;
    for (int open : {1, 2, 3, 40, 400, 1100})
        cases.push_back({open, "", 0});
    for (int entry : {0, 2, 3, 1999})
        cases.push_back({0, "/c/flat", entry});
    cases.push_back({0, "/c/d/d/d", 3});  // three levels deep in the chain
    cases.push_back({0, "/c/equal", 30});

    for (const StopCase& c : cases) {
        for (unsigned threads : {2u, 8u}) {
            for (int run = 0; run < repeats(2); ++run) {
                SCOPED_TRACE(::testing::Message() << "stop at open " << c.stopAtOpen << " / "
                                                  << c.stopInFolder << " entry " << c.stopAtEntry
                                                  << ", " << threads << " threads, run " << run);
                ScanModel model;
                prepareModel(model, "C:\\", 4096);
                WatchingFileSystem watching(fs);
                std::atomic<int> opens{0};
                std::atomic<long> filesBeforeStop{0};
                std::atomic<int> opensAfterStop{0};
                std::mutex mutex;
                // Per folder; a listing's first entry is handled whatever the flag says, so
                // only the later ones count.
                std::map<std::string, int> fetchesAfterStop;
                watching.onOpen = [&](const std::string&) {
                    if (model.flags.ShutdownRequested)
                        ++opensAfterStop;
                    if (++opens == c.stopAtOpen)
                        model.flags.ShutdownRequested = true;
                };
                watching.onFetch = [&](const std::string& folder, const DirEntry& entry,
                                       int index) {
                    if (folder == c.stopInFolder && index == c.stopAtEntry)
                        model.flags.ShutdownRequested = true;
                    if (model.flags.ShutdownRequested) {
                        std::lock_guard lock(mutex);
                        if (index > 0)
                            ++fetchesAfterStop[folder];
                    } else if (!entry.isDirectory()) {
                        ++filesBeforeStop;
                    }
                };
                ParallelFolderWalk(model, watching, threads)
                    .WalkFolder(resolveScanDrive('C', drives), *model.root);

                EXPECT_TRUE(model.flags.ShutdownRequested);
                EXPECT_TRUE(treeIsConsistent(model));
                EXPECT_EQ(watching.openNow(), 0);
                EXPECT_EQ(fs.openListings(), 0);
                // No entry fetched once the stop was seen is handled...
                EXPECT_LE(model.totals.TotalFiles.get(), filesBeforeStop.load());
                // ...and no listing is read past the entry that showed the stop, nor is more
                // than one folder per thread opened after it (the entry in hand).
                for (const auto& [folder, fetches] : fetchesAfterStop)
                    EXPECT_EQ(fetches, 1) << folder;
                EXPECT_LE(opensAfterStop.load(), static_cast<int>(threads));
            }
        }
    }
}

TEST(ParallelWalkTest, TheRunningTotalsGrowWhileItWalks) {
    // The big folder is listed first and, on one thread, walked last: the small folders are
    // done by then. On any number of threads the thread that lists it counts its files in as
    // it goes.
    MemoryFileSystem fs;
    fs.addFolder("/c");
    for (int file = 0; file < 3000; ++file)
        fs.addFile("/c/big/" + name("f", file), 1);
    for (int folder = 0; folder < 5; ++folder)
        fs.addFile("/c/" + name("small", folder) + "/g", 2);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    for (unsigned threads : kThreadCounts) {
        ScanModel model;
        prepareModel(model, "C:\\", 4096);
        WatchingFileSystem watching(fs);
        std::atomic<std::int64_t> filesSeen{-1};
        std::atomic<std::int64_t> foldersSeen{-1};
        watching.onFetch = [&](const std::string& folder, const DirEntry&, int index) {
            if (folder == "/c/big" && index == 2500) {
                filesSeen = model.totals.TotalFiles.get();
                foldersSeen = model.totals.TotalFolders.get();
            }
        };
        ParallelFolderWalk(model, watching, threads)
            .WalkFolder(resolveScanDrive('C', drives), *model.root);
        // 2497 files of the big folder were handled on the thread that fetched the entry.
        EXPECT_GE(filesSeen.load(), 2048) << threads << " threads";
        if (threads == 1) {
            EXPECT_EQ(foldersSeen.load(), 5);
        }
        EXPECT_EQ(model.totals.TotalFiles.get(), 3005);
        EXPECT_EQ(model.totals.TotalFolders.get(), 6);
    }
}

TEST(ParallelWalkTest, KeepsFewListingsOpenOnAWideTree) {
    MemoryFileSystem fs;
    fs.addFolder("/c");
    for (int folder = 0; folder < 1000; ++folder)
        fs.addFile("/c/wide/" + name("w", folder) + "/x/f", 1);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    for (unsigned threads : {1u, 8u}) {
        WatchingFileSystem watching(fs);
        ScanModel model;
        prepareModel(model, "C:\\", 4096);
        ParallelFolderWalk(model, watching, threads)
            .WalkFolder(resolveScanDrive('C', drives), *model.root);
        EXPECT_EQ(model.totals.TotalFolders.get(), 2001);
        // Per thread: its queue, one listing per level it walks itself, one in hand.
        const int depth = 4;
        EXPECT_LE(watching.openMost(),
                  static_cast<int>(threads * (WalkPool::kQueueLength + depth + 1)))
            << threads << " threads";
    }
}

TEST(ParallelWalkTest, WalksTensOfThousandsOfLevelsWithoutRecursion) {
    constexpr int kDepth = 20000;
    walktest::DeepChainFileSystem fs(kDepth, walktest::DeepChainFileSystem::Files::AtEveryLevel);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    ScanModel model;
    prepareModel(model, "C:\\", 4096);
    ParallelFolderWalk(model, fs, 8).WalkFolder(resolveScanDrive('C', drives), *model.root);
    EXPECT_EQ(fs.openListings(), 0);
    EXPECT_EQ(model.totals.TotalFolders.get(), kDepth);
    EXPECT_EQ(model.totals.TotalFiles.get(), kDepth + 1);
    EXPECT_EQ(countersOf(model.root->record), (Counters{.FileCount = 1,
                                                        .FileBytes = 1,
                                                        .SubFileCount = kDepth,
                                                        .SubFileBytes = kDepth,
                                                        .SubFolderCount = 1,
                                                        .DeepFolderCount = kDepth - 1}));
    // Of twenty equal files the deepest, met last, stands first.
    EXPECT_EQ(model.topFiles[0].FolderPath.size(), 2 + 2 * static_cast<std::size_t>(kDepth));
    EXPECT_EQ(model.topFiles[19].FolderPath.size(), 2 + 2 * static_cast<std::size_t>(kDepth - 19));
    EXPECT_TRUE(treeIsConsistent(model));
}

TEST(WalkThreadsTest, OneThreadPerCoreUpToALimitUnlessTheDiskRotates) {
    const unsigned cores = usableCores();
    EXPECT_GE(cores, 1u);
    // Neither a missing path nor a volume without a block device is a rotating disk.
    EXPECT_FALSE(onRotatingDisk("/no/such/folder"));
    EXPECT_FALSE(onRotatingDisk("/proc"));
    EXPECT_EQ(defaultWalkThreads("/proc"), std::min(cores, kMostWalkThreads));
    EXPECT_EQ(defaultWalkThreads(""), std::min(cores, kMostWalkThreads));
    // A search, which opens folders far more often, takes fewer.
    EXPECT_EQ(defaultSearchThreads("/proc"),
              std::min({cores, kMostWalkThreads, kMostSearchThreads}));
}

TEST(WalkThreadsTest, AWalkOnSeveralThreadsMayGrowToTheBoundButARotatingDisksNever) {
    const struct {
        unsigned first;
        unsigned most;
    } cases[] = {{1, 1},
                 {2, kMostGrownWalkThreads},
                 {16, kMostGrownWalkThreads},
                 {kMostGrownWalkThreads + 8, kMostGrownWalkThreads + 8}};
    for (const auto& c : cases)
        EXPECT_EQ(mostWalkThreads(c.first), c.most) << c.first << " threads at the start";
}

}  // namespace
}  // namespace vorlent
