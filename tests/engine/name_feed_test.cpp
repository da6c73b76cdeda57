/*
 * Counts the same list of names on four threads through one feed and compares the result with an
 * index filled by plain adds on one thread. Each thread has its own gatherer, and finish takes all
 * four once the threads have ended, before the counts are read. The comparison is repeated for no
 * spare batch, one, and the feed's own number.
 */
#include "engine/walk/name_feed.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/names/duplicate_index.h"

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

}  // namespace
}  // namespace vorlent
