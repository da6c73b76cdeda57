// A walk whose threads cannot all be started goes on with the threads it has, down to the
// calling thread alone, and leaves the model the sequential walk leaves: with a starter that
// refuses after a number of threads, and for a user who reached the system's limit on threads.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/names/duplicate_index.h"
#include "engine/threads/thread_starter.h"
#include "engine/walk/name_feed.h"
#include "engine/walk/parallel_folder_walk.h"
#include "tests/engine/parallel_walk_fixtures.h"
#include "tests/engine/thread_limit.h"
#include "tests/engine/walk_fixtures.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/refusing_starter.h"

namespace vorlent {
namespace {

using walktest::prepareModel;

void buildTree(MemoryFileSystem& fs) {
    fs.addFolder("/c");
    paralleltest::buildHardLinks(fs);
    paralleltest::buildEqualSizes(fs);
    for (int folder = 0; folder < 200; ++folder)
        fs.addFile("/c/wide/" + paralleltest::name("w", folder) + "/f", folder % 9);
}

std::string walkWith(FileSystem& fs, const ScanDrive& drive, unsigned threads,
                     ThreadStarter& starter) {
    ScanModel model;
    prepareModel(model, drive.rootText, 4096);
    ParallelFolderWalk(model, fs, threads, starter).WalkFolder(drive, *model.root);
    if (auto consistent = walktest::treeIsConsistent(model); !consistent)
        return std::string("inconsistent: ") + consistent.message();
    return paralleltest::describeWholeModel(model);
}

TEST(WalkThreadStartTest, AWalkGoesOnWithTheThreadsItCouldStart) {
    MemoryFileSystem fs;
    buildTree(fs);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    const ScanDrive drive = resolveScanDrive('C', drives);
    const std::string expected = paralleltest::walkToText(fs, drive, 0);
    ASSERT_EQ(expected.find("inconsistent"), std::string::npos) << expected;
    // Eight threads ask for eight starts: the name feed's counting thread and seven walkers.
    for (int allowed : {0, 1, 2, 3, 7, 8}) {
        SCOPED_TRACE(::testing::Message() << allowed << " threads started");
        RefusingStarter starter(allowed);
        EXPECT_EQ(walkWith(fs, drive, 8, starter), expected);
        EXPECT_EQ(starter.started(), allowed);
        // The name feed asks first; a refusal of a walker ends the starting of walkers.
        EXPECT_EQ(starter.refusals(), allowed == 0 ? 2 : allowed < 8 ? 1 : 0);
        EXPECT_EQ(fs.openListings(), 0);
    }
}

TEST(WalkThreadStartTest, ANameFeedWithoutItsThreadCountsEveryName) {
    DuplicateIndex expected;
    DuplicateIndex counted;
    RefusingStarter starter(0);
    {
        NameFeed feed(counted, 2, NameFeed::kSpareBatchesPerGatherer, starter);
        NameFeed::Gatherer first(feed);
        NameFeed::Gatherer second(feed);
        for (int n = 0; n < 20000; ++n) {
            const std::string name = "name" + std::to_string(n % 4000);
            (n % 2 == 0 ? first : second).add(name);
            expected.add(name);
        }
        feed.finish({&first, &second});
    }
    EXPECT_EQ(starter.refusals(), 1);
    EXPECT_EQ(counted.duplicateCount(), expected.duplicateCount());
    EXPECT_EQ(counted.rows().size(), expected.rows().size());
}

TEST(WalkThreadStartTest, AWalkOnFifteenThreadsForAUserAtTheThreadLimitGivesTheSequentialModel) {
    MemoryFileSystem fs;
    buildTree(fs);
    DriveTable drives;
    drives.add(walktest::driveAt('c', "/c"));
    const ScanDrive drive = resolveScanDrive('C', drives);
    const std::string expected = paralleltest::walkToText(fs, drive, 0);
    // Room for the child and a few threads, not fifteen.
    const std::optional<std::string> failure = threadlimit::runUnderThreadLimit(4, [&] {
        // Counts the starts the system refused, so that the limit is seen to bind.
        class CountingStarter final : public ThreadStarter {
        public:
            StartedThread start(std::function<void()> body) override {
                StartedThread started = systemThreads().start(std::move(body));
                refused += started ? 0 : 1;
                return started;
            }
            int refused = 0;
        } starter;
        const std::string got = walkWith(fs, drive, 15, starter);
        if (got != expected)
            return "the walk differs:\n" + got + "\nfrom the sequential walk's:\n" + expected;
        if (starter.refused == 0)
            return std::string("every thread started: the limit did not bind");
        return std::string();
    });
    if (!failure)
        GTEST_SKIP() << "a child at the thread limit cannot be arranged here";
    EXPECT_EQ(*failure, "");
}

}  // namespace
}  // namespace vorlent
