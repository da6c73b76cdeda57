// The watching file system that the tests of the walks, the file listing and the windows
// share: what its hooks and counts tell, and where its holds keep a thread.

#include "tests/support/watching_file_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/gate.h"
#include "tests/support/memory_file_system.h"

namespace vorlent {
namespace {

using ::testing::ElementsAre;
using testsupport::Gate;
using testsupport::WatchingFileSystem;

// Lists the listing and, depth first, every folder below it as its entry comes.
void walkBelow(DirectoryListing& listing) {
    DirEntry entry;
    while (listing.next(entry)) {
        if (!entry.isDirectory() || entry.name == "." || entry.name == "..")
            continue;
        if (auto sub = listing.openSubfolder(entry.name, kEveryEntry))
            walkBelow(*sub);
    }
}

void walk(FileSystem& fileSystem) {
    if (auto root = fileSystem.openListing("/c", kEveryEntry))
        walkBelow(*root);
}

// /c: a (holding f), then b (unreadable), then g. Depth first the fetches are
// 1 /c ., 2 /c .., 3 /c a, 4 /c/a ., 5 /c/a .., 6 /c/a f, 7 /c b, 8 /c g.
void addTree(MemoryFileSystem& memory) {
    memory.addFile("/c/a/f", 1).addFolder("/c/b").addFile("/c/g", 2);
    memory.setUnreadable("/c/b");
}

TEST(WatchingFileSystemTest, TellsOfEachOpenAndFetchByTheFoldersNativePath) {
    MemoryFileSystem memory;
    addTree(memory);
    WatchingFileSystem watching(memory);
    std::vector<std::string> seen;
    watching.onOpen = [&](const std::string& folder) {
        seen.push_back("open " + folder + " with " + std::to_string(memory.openListings()) +
                       " open");
    };
    watching.onFetch = [&](const std::string& folder, const DirEntry& entry, int index) {
        seen.push_back(folder + " " + std::string(entry.name) + " #" + std::to_string(index) +
                       " of " + std::to_string(watching.fetches()));
    };

    walk(watching);
    EXPECT_EQ(watching.openListing("/missing", kEveryEntry), nullptr);

    // Each open is told before it is made, whether or not the folder can be opened.
    EXPECT_THAT(
        seen, ElementsAre("open /c with 0 open", "/c . #0 of 1", "/c .. #1 of 2", "/c a #2 of 3",
                          "open /c/a with 1 open", "/c/a . #0 of 4", "/c/a .. #1 of 5",
                          "/c/a f #2 of 6", "/c b #3 of 7", "open /c/b with 1 open", "/c g #4 of 8",
                          "open /missing with 0 open"));
    EXPECT_EQ(watching.fetches(), 8);
    EXPECT_THAT(watching.openedByPath(), ElementsAre("/c", "/missing"));
    EXPECT_EQ(watching.openNow(), 0);
    EXPECT_EQ(watching.openMost(), 2);
    EXPECT_EQ(memory.openListings(), 0);
}

TEST(WatchingFileSystemTest, AHoldKeepsTheFirstThreadAtItsGateAndLetsLaterOnesPass) {
    struct Case {
        const char* what;
        std::function<void(WatchingFileSystem&, Gate&)> hold;
        int fetchesAtArrival;
        int listingsOpenAtArrival;  // a hold at an open keeps the folder unopened
    };
    const std::vector<Case> cases = {
        {"at the open of /c/a",
         [](WatchingFileSystem& watching, Gate& gate) { watching.holdAtOpen("/c/a", gate); }, 3, 1},
        {"at the open of the root",
         [](WatchingFileSystem& watching, Gate& gate) { watching.holdAtOpen("/c", gate); }, 0, 0},
        {"at f in /c/a",
         [](WatchingFileSystem& watching, Gate& gate) { watching.holdAtEntry("/c/a", "f", gate); },
         6, 2},
        {"at the seventh fetch",
         [](WatchingFileSystem& watching, Gate& gate) { watching.holdAtFetch(7, gate); }, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem memory;
        addTree(memory);
        WatchingFileSystem watching(memory);
        Gate gate;
        c.hold(watching, gate);

        std::thread held([&] { walk(watching); });
        ASSERT_TRUE(gate.waitForArrival());
        EXPECT_EQ(watching.fetches(), c.fetchesAtArrival);
        EXPECT_EQ(memory.openListings(), c.listingsOpenAtArrival);
        // Another walk passes the hold while the first waits at it.
        auto passing = std::async(std::launch::async, [&] { walk(watching); });
        const bool passed = passing.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(passed);
        EXPECT_EQ(watching.fetches(), c.fetchesAtArrival + 8);
        gate.release();
        held.join();
        EXPECT_EQ(watching.fetches(), 16);
        EXPECT_EQ(memory.openListings(), 0);
    }
}

TEST(WatchingFileSystemTest, HoldsAtSeveralPlacesKeepAThreadAtEachInTurn) {
    MemoryFileSystem memory;
    addTree(memory);
    WatchingFileSystem watching(memory);
    Gate first;
    Gate second;
    watching.holdAtEntry("/c", "a", first);
    watching.holdAtFetch(3, second);  // the same fetch

    std::thread held([&] { walk(watching); });
    ASSERT_TRUE(first.waitForArrival());
    EXPECT_FALSE(second.hasArrived());
    first.release();
    ASSERT_TRUE(second.waitForArrival());
    EXPECT_EQ(watching.fetches(), 3);
    second.release();
    held.join();
    EXPECT_EQ(watching.fetches(), 8);
}

TEST(WatchingFileSystemTest, CountsTheListingsOfManyThreadsAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kWalks = 20;
    MemoryFileSystem memory;
    for (int folder = 0; folder < 30; ++folder)
        memory.addFile("/c/d" + std::to_string(folder) + "/inner/f", 1);
    WatchingFileSystem watching(memory);
    std::atomic<int> opens{0};
    std::atomic<int> fetches{0};
    watching.onOpen = [&](const std::string&) { ++opens; };
    watching.onFetch = [&](const std::string&, const DirEntry&, int) { ++fetches; };
    Gate gate;
    watching.holdAtOpen("/c/d7/inner", gate);

    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&] {
            for (int run = 0; run < kWalks; ++run)
                walk(watching);
        });
    }
    ASSERT_TRUE(gate.waitForArrival());
    gate.release();
    for (std::thread& thread : threads)
        thread.join();

    // Per walk: the root, 30 folders and 30 inner ones; 2 + 30 entries in the root, 3 in each
    // folder, 3 in each inner one.
    constexpr int kWalksDone = kThreads * kWalks;
    EXPECT_EQ(opens.load(), kWalksDone * 61);
    EXPECT_EQ(fetches.load(), kWalksDone * (32 + 30 * 3 + 30 * 3));
    EXPECT_EQ(watching.fetches(), fetches.load());
    EXPECT_EQ(watching.openedByPath().size(), static_cast<std::size_t>(kWalksDone));
    EXPECT_EQ(watching.openNow(), 0);
    EXPECT_GE(watching.openMost(), 3);
    EXPECT_LE(watching.openMost(), 3 * kThreads);
    EXPECT_EQ(memory.openListings(), 0);
}

}  // namespace
}  // namespace vorlent
