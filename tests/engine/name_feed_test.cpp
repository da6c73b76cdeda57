#include "engine/walk/name_feed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/names/duplicate_index.h"
#include "engine/threads/thread_starter.h"
#include "tests/support/gate.h"

namespace vorlent {
namespace {

TEST(NameFeedTest, CountsEveryNameOnceWhicheverThreadCountsIt) {
    // Names from four threads, in batches that the feed's thread counts, or, with no spare
    // batch, that each thread counts itself; a name longer than a batch too.
    std::vector<std::string> names;
    // A third of these, 2,000 names, fall on just seven spellings, "Same0" to "Same6"; the other
    // 4,000 occur once in the list.
    for (int n = 0; n < 6000; ++n)
        names.push_back(n % 3 == 0 ? "Same" + std::to_string(n % 7)
                                   : "unique-" + std::to_string(n));
    names.push_back(std::string(NameFeed::Batch::kBytes + 10, 'L'));
    names.push_back(std::string(NameFeed::Batch::kBytes + 10, 'l'));
    DuplicateIndex expected;
    for (int thread = 0; thread < 4; ++thread) {
        for (const std::string& n : names)
            expected.add(n);
    }
    for (std::size_t spare : {std::size_t{0}, std::size_t{1}, NameFeed::kSpareBatchesPerGatherer}) {
        DuplicateIndex counted;
        NameFeed feed(counted, 4, spare);
        std::vector<std::unique_ptr<NameFeed::Gatherer>> gatherers;
        std::vector<NameFeed::Gatherer*> ends;
        for (int thread = 0; thread < 4; ++thread) {
            // Held by pointer, so the addresses in "ends" stay good while the vector grows.
            gatherers.push_back(std::make_unique<NameFeed::Gatherer>(feed));
            ends.push_back(gatherers.back().get());
        }
        {
            // The jthreads join at the end of this block, so no gatherer is still adding when
            // finish is called.
            std::vector<std::jthread> threads;
            for (NameFeed::Gatherer* gatherer : ends) {
                threads.emplace_back([&names, gatherer] {
                    for (const std::string& n : names)
                        gatherer->add(n);
                });
            }
        }
        feed.finish(ends);
        EXPECT_EQ(counted.duplicateCount(), expected.duplicateCount()) << spare << " spare";
        const std::vector<DuplicateRow> got = counted.rows();
        const std::vector<DuplicateRow> want = expected.rows();
        ASSERT_EQ(got.size(), want.size()) << spare << " spare";
        for (std::size_t row = 0; row < got.size(); ++row) {
            EXPECT_EQ(got[row].name, want[row].name);
            EXPECT_EQ(got[row].count, want[row].count);
        }
    }
}

// Starts the system's threads, each held at the gate until the test lets it go.
class HeldStarter final : public ThreadStarter {
public:
    explicit HeldStarter(testsupport::Gate& gate) : gate_(gate) {}
    StartedThread start(std::function<void()> body) override {
        return systemThreads().start([this, body = std::move(body)] {
            gate_.arriveAndWait();
            body();
        });
    }

private:
    testsupport::Gate& gate_;
};

TEST(NameFeedTest, AThreadWaitsForTheCountingThreadOnceTheOwnCountsAreFull) {
    // Far more names than the own counts may hold: with the counting thread held and its one
    // spare batch handed over, the gatherer counts its batches itself only up to the bound,
    // then waits.
    std::vector<std::string> names;
    for (int n = 0; n < 200'000; ++n)
        names.push_back("a-name-of-its-own-" + std::to_string(n));
    DuplicateIndex expected;
    for (const std::string& n : names)
        expected.add(n);

    testsupport::Gate counterHeld;
    HeldStarter starter(counterHeld);
    DuplicateIndex counted;
    NameFeed feed(counted, 1, 1, starter);
    NameFeed::Gatherer gatherer(feed);
    std::atomic<bool> allAdded{false};
    std::jthread walker([&] {
        for (const std::string& n : names)
            gatherer.add(n);
        allAdded = true;
    });
    ASSERT_TRUE(counterHeld.waitForArrival());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(allAdded);
    counterHeld.release();
    walker.join();
    EXPECT_TRUE(allAdded);
    // It stopped counting itself near the bound: one batch's count may pass it.
    EXPECT_LE(gatherer.ownCount().memoryBytes(), 2 * NameFeed::kMostOwnCountBytes);

    feed.finish({&gatherer});
    EXPECT_EQ(counted.distinctNames(), expected.distinctNames());
    EXPECT_EQ(counted.duplicateCount(), expected.duplicateCount());
}

}  // namespace
}  // namespace vorlent
