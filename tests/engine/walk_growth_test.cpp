// How many threads a walk keeps at work: the decision over made-up spans (threads blocked
// grow the walk up to its bound; threads on their cores, taken off them or idle do not;
// hardly blocked ones for several spans send the added ones to rest), what a thread tells of
// its time, and walks whose threads join and rest while they run: they leave the sequential
// walk's model, start no thread past the bound, and stop after the entry in hand.

#include "engine/walk/walk_growth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/threads/thread_starter.h"
#include "engine/walk/parallel_folder_walk.h"
#include "engine/walk/thread_use.h"
#include "tests/engine/parallel_walk_fixtures.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/watching_file_system.h"

namespace vorlent {
namespace {

using testsupport::WatchingFileSystem;

constexpr std::int64_t kMillisecond = 1'000'000;

// A span of 100 ms of possible work, in tenths: at work, and of the work, off the core; of
// the switches away from the core, the threads' own.
GrowthSpan spanOf(int workTenths, int offCoreTenths, int ownSwitchTenths = 10) {
    GrowthSpan span;
    span.possibleNanoseconds = 100 * kMillisecond;
    span.workNanoseconds = workTenths * 10 * kMillisecond;
    span.cpuNanoseconds = span.workNanoseconds * (10 - offCoreTenths) / 10;
    span.blockingSwitches = ownSwitchTenths * 10;
    span.preemptions = (10 - ownSwitchTenths) * 10;
    return span;
}

TEST(WalkGrowthTest, BlockedShareCountsTheTimeOffTheCoreThatTheThreadsGaveUp) {
    struct Case {
        const char* what;
        GrowthSpan span;
        double expected;
    };
    const Case cases[] = {
        {"all off the core, all of their own accord", spanOf(10, 10), 1.0},
        {"half off the core", spanOf(10, 5), 0.5},
        {"off the core, but taken from them", spanOf(10, 8, 0), 0.0},
        {"off the core, half the switches their own", spanOf(10, 8, 5), 0.4},
        {"on the core", spanOf(10, 0), 0.0},
        {"no work told", GrowthSpan{}, 0.0},
        {"more time on the core than at work (clocks apart)", {100, 10, 20, 5, 0}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(WalkGrowth::blockedShare(c.span), c.expected) << c.what;
}

TEST(WalkGrowthTest, GrowsWhileTheThreadsAreBlockedUpToTheBound) {
    struct Case {
        const char* what;
        unsigned running;
        GrowthSpan span;
        std::size_t queued;
        unsigned expected;
    };
    const Case cases[] = {
        {"blocked, folders waiting: half as many again", 16, spanOf(10, 7), 100, 24},
        {"half blocked", 16, spanOf(10, 5), 1, 24},
        {"blocked, few threads: at least four more", 2, spanOf(10, 9), 5, 6},
        {"blocked near the bound: up to it", 60, spanOf(10, 9), 100, 64},
        {"blocked at the bound", 64, spanOf(10, 9), 100, 64},
        {"blocked, no folder waiting", 16, spanOf(10, 9), 0, 16},
        {"on cores", 16, spanOf(10, 0), 100, 16},
        {"off cores that a busy machine took", 16, spanOf(10, 9, 1), 100, 16},
        {"blocked less than half", 24, spanOf(10, 3), 100, 24},
        {"mostly idle, the rest blocked", 16, spanOf(2, 10), 100, 16},
        {"idle a fifth, most of the rest blocked", 16, spanOf(8, 8), 100, 24},
        {"nothing told", 16, GrowthSpan{}, 100, 16},
    };
    for (const Case& c : cases) {
        WalkGrowth growth(1, 64);
        // One span alone adds no thread; the second alike decides.
        EXPECT_EQ(growth.next(c.running, c.span, c.queued), c.running) << c.what;
        EXPECT_EQ(growth.next(c.running, c.span, c.queued), c.expected) << c.what;
    }
}

TEST(WalkGrowthTest, OnlyBlockedSpansInARowAddThreads) {
    WalkGrowth growth(4, 64);
    const GrowthSpan blocked = spanOf(10, 9);
    EXPECT_EQ(growth.next(8, blocked, 100), 8u);
    EXPECT_EQ(growth.next(8, spanOf(10, 3), 100), 8u) << "a span less blocked between";
    EXPECT_EQ(growth.next(8, blocked, 100), 8u);
    EXPECT_EQ(growth.next(8, spanOf(1, 0), 100), 8u) << "a mostly idle span between";
    EXPECT_EQ(growth.next(8, blocked, 100), 8u);
    EXPECT_EQ(growth.next(8, blocked, 100), 12u);
    EXPECT_EQ(growth.next(12, blocked, 100), 18u) << "and on while they stay blocked";
}

TEST(WalkGrowthTest, SendsAddedThreadsToRestAfterSeveralQuietSpansDownToTheLeast) {
    WalkGrowth growth(16, 64);
    const GrowthSpan quiet = spanOf(9, 0);
    // Two quiet spans, then one with a few threads blocked: the count of quiet ones starts
    // again.
    EXPECT_EQ(growth.next(64, quiet, 100), 64u);
    EXPECT_EQ(growth.next(64, quiet, 100), 64u);
    EXPECT_EQ(growth.next(64, spanOf(10, 3), 100), 64u);
    EXPECT_EQ(growth.next(64, quiet, 100), 64u);
    EXPECT_EQ(growth.next(64, quiet, 100), 64u);
    EXPECT_EQ(growth.next(64, quiet, 100), 48u);
    EXPECT_EQ(growth.next(48, quiet, 100), 48u);
    EXPECT_EQ(growth.next(48, quiet, 100), 48u);
    EXPECT_EQ(growth.next(48, quiet, 100), 36u);
    // A mostly idle span starts the count of quiet ones again.
    EXPECT_EQ(growth.next(36, quiet, 100), 36u);
    EXPECT_EQ(growth.next(36, spanOf(1, 0), 100), 36u);
    EXPECT_EQ(growth.next(36, quiet, 100), 36u);
    EXPECT_EQ(growth.next(36, quiet, 100), 36u);
    EXPECT_EQ(growth.next(36, quiet, 100), 27u);
    for (int span = 0; span < 30; ++span)
        growth.next(20, quiet, 100);
    EXPECT_EQ(growth.next(16, quiet, 100), 16u);
    EXPECT_EQ(growth.next(16, quiet, 100), 16u);
    EXPECT_EQ(growth.next(16, quiet, 100), 16u) << "never below the least";
    EXPECT_EQ(growth.next(16, spanOf(10, 8), 100), 16u);
    EXPECT_EQ(growth.next(16, spanOf(10, 8), 100), 24u);
}

TEST(WalkGrowthTest, AWalkWithoutRoomToGrowStaysAtItsThreads) {
    WalkGrowth growth(8, 8);
    WalkGrowth below(8, 4);
    for (int span = 0; span < 3; ++span) {
        EXPECT_EQ(growth.next(8, spanOf(10, 9), 100), 8u);
        EXPECT_EQ(below.next(8, spanOf(10, 9), 100), 8u) << "the most is never below the least";
    }
}

// A blocked span of 10 ms in which the walk finished that many files and folders.
GrowthSpan blockedWalking(std::int64_t entries) {
    GrowthSpan span = spanOf(10, 9);
    span.wallNanoseconds = 10 * kMillisecond;
    span.entries = entries;
    return span;
}

TEST(WalkGrowthTest, AGrowthIsKeptOnlyWhereTheWalkGoesFasterAfterIt) {
    struct Case {
        const char* what;
        std::int64_t entriesAfter;  // per span after the growth; 1,000 before it
        unsigned kept;              // the threads after the trial
        unsigned nextGrowth;        // after two more blocked spans
    };
    const Case cases[] = {
        {"a third faster: kept, and grown again", 1'333, 24, 36},
        {"just over a tenth faster: kept", 1'101, 24, 36},
        {"as fast: taken back, and none tried again", 1'000, 16, 16},
        {"slower: taken back", 800, 16, 16},
        {"a little faster, not enough to pay", 1'050, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkGrowth growth(16, 64);
        EXPECT_EQ(growth.next(16, blockedWalking(1'000), 100), 16u);
        EXPECT_EQ(growth.next(16, blockedWalking(1'000), 100), 24u);
        // The span after the growth is the added threads' start and counts for nothing; the
        // three after it judge the growth.
        EXPECT_EQ(growth.next(24, blockedWalking(1), 100), 24u);
        EXPECT_EQ(growth.next(24, blockedWalking(c.entriesAfter), 100), 24u);
        EXPECT_EQ(growth.next(24, blockedWalking(c.entriesAfter), 100), 24u);
        EXPECT_EQ(growth.next(24, blockedWalking(c.entriesAfter), 100), c.kept);
        // Still blocked: a kept growth is followed by another on trial, a taken back one by
        // none, whatever the walk's pace from then on.
        EXPECT_EQ(growth.next(c.kept, blockedWalking(c.entriesAfter), 100), c.kept);
        EXPECT_EQ(growth.next(c.kept, blockedWalking(c.entriesAfter), 100), c.nextGrowth);
        for (int span = 0; span < 10 && c.kept == c.nextGrowth; ++span)
            EXPECT_EQ(growth.next(16, blockedWalking(5'000), 100), 16u);
    }
}

TEST(WalkGrowthTest, ATakenBackGrowthLeavesTheRestToTheQuietSpans) {
    // Grown from 16 to 24 and on to 36 (paid), then to 54 (did not pay): back to 36, and from
    // there quiet spans send threads to rest down to the least as before.
    WalkGrowth growth(16, 64);
    unsigned running = 16;
    struct Round {
        std::int64_t before;
        std::int64_t after;
    };
    const Round rounds[] = {{1'000, 2'000}, {2'000, 4'000}, {4'000, 4'000}};
    for (const Round& round : rounds) {
        growth.next(running, blockedWalking(round.before), 100);
        running = growth.next(running, blockedWalking(round.before), 100);
        for (int span = 0; span < 4; ++span)
            running = growth.next(running, blockedWalking(round.after), 100);
    }
    EXPECT_EQ(running, 36u);
    const GrowthSpan quiet = spanOf(9, 0);
    EXPECT_EQ(growth.next(36, quiet, 100), 36u);
    EXPECT_EQ(growth.next(36, quiet, 100), 36u);
    EXPECT_EQ(growth.next(36, quiet, 100), 27u);
}

// Clocks that read what a test sets.
class SetClocks final : public ThreadClocks {
public:
    ThreadTimes now() const override { return times; }
    ThreadTimes times;
};

TEST(ThreadUseTest, TellsWhatPassedOnceAMillisecondHasAndAtTheEndOfWork) {
    SetClocks clocks;
    clocks.times = {10 * kMillisecond, 5 * kMillisecond, 3, 1};
    ThreadUse use(clocks);
    ThreadUseSums sums;
    use.workBegins();

    clocks.times = {10 * kMillisecond + kMillisecond / 2, 5 * kMillisecond + 1, 4, 1};
    use.maybeTell(clocks.times.wallNanoseconds, sums);
    EXPECT_EQ(sums.workNanoseconds.load(), 0) << "too soon";

    clocks.times = {12 * kMillisecond, 6 * kMillisecond, 5, 2};
    use.maybeTell(clocks.times.wallNanoseconds, sums);
    EXPECT_EQ(sums.workNanoseconds.load(), 2 * kMillisecond);
    EXPECT_EQ(sums.cpuNanoseconds.load(), kMillisecond);
    EXPECT_EQ(sums.blockingSwitches.load(), 2);
    EXPECT_EQ(sums.preemptions.load(), 1);

    // The end of work tells at once; a clock that went back tells nothing of it.
    clocks.times = {12 * kMillisecond + 10, 6 * kMillisecond - 1, 5, 2};
    use.workEnds(sums);
    EXPECT_EQ(sums.workNanoseconds.load(), 2 * kMillisecond + 10);
    EXPECT_EQ(sums.cpuNanoseconds.load(), kMillisecond);
}

TEST(ThreadUseTest, TheKernelTellsOfASleepAsTimeOffTheCoreOfTheThreadsOwnAccord) {
    const ThreadClocks& clocks = kernelThreadClocks();
    ThreadUse use(clocks);
    ThreadUseSums sums;
    use.workBegins();
    // Four sleeps rather than one: a machine busy with other tests may take the thread off
    // its core once or twice as well, which must not outweigh the sleeps.
    for (int sleep = 0; sleep < 4; ++sleep)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    use.workEnds(sums);
    GrowthSpan span{sums.workNanoseconds.load(), sums.workNanoseconds.load(),
                    sums.cpuNanoseconds.load(), sums.blockingSwitches.load(),
                    sums.preemptions.load()};
    EXPECT_GE(span.workNanoseconds, 20 * kMillisecond);
    EXPECT_GE(span.blockingSwitches, 4);
    EXPECT_GT(WalkGrowth::blockedShare(span), 0.5);
}

// Counts the threads started, from one thread at a time.
class CountingStarter final : public ThreadStarter {
public:
    StartedThread start(std::function<void()> body) override {
        ++started_;
        return systemThreads().start(std::move(body));
    }
    int started() const { return started_.load(); }

private:
    std::atomic<int> started_{0};
};

// Clocks of threads that are always on their cores, or always taken off them: never a reason
// to grow.
class SteadyShareClocks final : public ThreadClocks {
public:
    explicit SteadyShareClocks(bool onCore) : onCore_(onCore) {}
    ThreadTimes now() const override {
        const std::int64_t wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count();
        if (onCore_)
            return {wall, wall, 0, 0};
        return {wall, wall / 10, 0, wall / kMillisecond};
    }

private:
    bool onCore_;
};

void buildTree(MemoryFileSystem& fs) {
    fs.addFolder("/c");
    paralleltest::buildHardLinks(fs);
    paralleltest::buildEqualSizes(fs);
    for (int folder = 0; folder < 400; ++folder) {
        const std::string wide = "/c/w/" + paralleltest::name("w", folder);
        fs.addFile(wide + "/f", folder % 11);
        if (folder % 3 == 0)
            fs.addFile(wide + "/deeper/g", 500);
    }
}

class GrowingWalkTest : public ::testing::Test {
protected:
    GrowingWalkTest() {
        buildTree(fs_);
        drives_.add(walktest::driveAt('c', "/c"));
        drive_ = resolveScanDrive('C', drives_);
        expected_ = paralleltest::walkToText(fs_, drive_, 0);
    }

    MemoryFileSystem fs_;
    DriveTable drives_;
    ScanDrive drive_;
    std::string expected_;
};

TEST_F(GrowingWalkTest, ThreadsJoinWhileOpensSleepAndRestWhenTheyKeepTheCoreBusy) {
    ASSERT_EQ(expected_.find("inconsistent"), std::string::npos) << expected_;
    // The first opens sleep as for a disk, so threads join; the later ones keep a core busy,
    // so that the added threads may be sent to rest again.
    WatchingFileSystem watching(fs_);
    std::atomic<int> opens{0};
    watching.onOpen = [&opens](const std::string&) {
        if (++opens <= 300) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
        while (std::chrono::steady_clock::now() < until) {
        }
    };
    for (unsigned threads : {2u, 4u}) {
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, run " << run);
            opens = 0;
            CountingStarter starter;
            ScanModel model;
            walktest::prepareModel(model, drive_.rootText, 4096);
            ParallelFolderWalk walk(model, watching, threads, starter, 12);
            walk.WalkFolder(drive_, *model.root);
            ASSERT_TRUE(walktest::treeIsConsistent(model));
            EXPECT_EQ(paralleltest::describeWholeModel(model), expected_);
            // The name feed's thread and the first threads, then the ones that joined.
            EXPECT_GT(starter.started(), static_cast<int>(threads)) << "no thread joined";
            EXPECT_LE(starter.started(), 1 + 11) << "past the bound";
            EXPECT_GT(walk.mostThreadsAtWork(), threads);
            EXPECT_LE(walk.mostThreadsAtWork(), 12u);
            EXPECT_EQ(fs_.openListings(), 0);
        }
    }
}

TEST_F(GrowingWalkTest, ThreadsOnTheirCoresOrTakenOffThemAreNoReasonToGrow) {
    WatchingFileSystem watching(fs_);
    watching.onOpen = [](const std::string&) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    };
    for (bool onCore : {true, false}) {
        SCOPED_TRACE(onCore ? "on their cores" : "taken off them");
        const SteadyShareClocks clocks(onCore);
        CountingStarter starter;
        ScanModel model;
        walktest::prepareModel(model, drive_.rootText, 4096);
        ParallelFolderWalk walk(model, watching, 3, starter, 12, clocks);
        walk.WalkFolder(drive_, *model.root);
        EXPECT_EQ(paralleltest::describeWholeModel(model), expected_);
        EXPECT_EQ(starter.started(), 1 + 2) << "the name feed's thread and the first threads";
        EXPECT_EQ(walk.mostThreadsAtWork(), 3u);
    }
}

TEST_F(GrowingWalkTest, AStopWhileAddedThreadsRunEndsTheWalkAfterTheEntriesInHand) {
    WatchingFileSystem watching(fs_);
    ScanModel model;
    walktest::prepareModel(model, drive_.rootText, 4096);
    std::atomic<int> opens{0};
    std::atomic<int> opensAfterStop{0};
    CountingStarter starter;
    // Every open sleeps; once a thread has joined the two (the name feed's thread and the first
    // helper are started before), the stop comes from the next open.
    watching.onOpen = [&](const std::string&) {
        if (model.flags.ShutdownRequested.load()) {
            ++opensAfterStop;
            return;
        }
        if (++opens > 40 && starter.started() > 2)
            model.flags.ShutdownRequested = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ParallelFolderWalk walk(model, watching, 2, starter, 10);
    walk.WalkFolder(drive_, *model.root);
    ASSERT_TRUE(model.flags.ShutdownRequested.load()) << "no thread joined before the end";
    EXPECT_GT(walk.mostThreadsAtWork(), 2u);
    ASSERT_TRUE(walktest::treeIsConsistent(model));
    // Each thread opens at most the one folder it was opening when the stop came.
    EXPECT_LE(opensAfterStop.load(), walk.mostThreadsAtWork());
    EXPECT_LT(model.totals.TotalFolders.get(), 400);
    EXPECT_EQ(fs_.openListings(), 0);
}

}  // namespace
}  // namespace vorlent
