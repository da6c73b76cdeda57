#include "engine/fs/budget/descriptor_budget.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/fs/budget/descriptor_holder.h"
#include "engine/fs/budget/held_descriptor.h"
#include "engine/fs/linux_folder.h"
#include "tests/support/child_process.h"

namespace vorlent {
namespace {

using testsupport::inChildWithDescriptorLimit;

// A listing as the budget sees it: a descriptor of one folder, which it gives up and opens
// again on request, noting each in the log.
class FakeListing final : public DescriptorHolder {
public:
    // The members are set up in the order of their declaration, so held_, which receives *this,
    // comes last, when the fields used by the two callbacks are already filled.
    FakeListing(DescriptorBudget& budget, const std::string& folder, std::string name, int depth,
                std::uintptr_t shardKey, std::vector<std::string>& log,
                ReopenOutcome reopening = ReopenOutcome::done)
        : budget_(budget),
          folder_(folder),
          name_(std::move(name)),
          log_(log),
          reopening_(reopening),
          held_(budget.shardFor(shardKey), *this, depth) {
        // The attach and close calls are made with the shard's mutex held. The callbacks below
        // take no lock themselves, because their caller already holds it.
        std::lock_guard lock(held_.shardMutex());
        // This plain open does not go through the budget and cannot make another listing give way,
        // so the tests build their listings before they exhaust the descriptors.
        held_.attachLocked(open(folder_.c_str(), kFolderOpenFlags));
    }
    // The body of a destructor runs while all members still exist, so held_ leaves the budget
    // before the name and the log reference used by the callbacks go away. Ending a listing this
    // way also frees its descriptor, which the waiting tests depend on.
    ~FakeListing() {
        budget_.letGo(held_, [] {});
    }

    HeldDescriptor& held() { return held_; }
    // After closeLocked the listing has no descriptor, which the tests see as a negative
    // descriptor().
    void giveUpDescriptorLocked() override {
        log_.push_back("gave up " + name_);
        held_.closeLocked();
    }
    // The try is logged before its outcome is known, so failed and starved tries show up as well.
    // A listing built with another outcome than done returns it without touching the folder.
    ReopenOutcome reopenLocked() override {
        log_.push_back("reopened " + name_);
        if (reopening_ != ReopenOutcome::done)
            return reopening_;
        // Tells a lack of descriptors from any other reason for a failed open. A starved try may
        // be repeated later, which is why the log can hold several "reopened" lines for one
        // listing.
        bool starved = false;
        const int fd = budget_.openFolderAtLocked(AT_FDCWD, folder_.c_str(), &held_, starved);
        if (fd < 0)
            return starved ? ReopenOutcome::starved : ReopenOutcome::failed;
        held_.attachLocked(fd);
        return ReopenOutcome::done;
    }

private:
    DescriptorBudget& budget_;
    std::string folder_;
    std::string name_;
    std::vector<std::string>& log_;
    ReopenOutcome reopening_;
    HeldDescriptor held_;
};

// Every descriptor the process may still open, held until the end of this.
class Exhaustion {
public:
    // Opens until the first failure, which comes soon only under the lowered limit of the child
    // process. In the test process itself this could take thousands of descriptors.
    Exhaustion() {
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            held_.push_back(fd);
    }
    ~Exhaustion() {
        for (int fd : held_)
            close(fd);
    }

private:
    std::vector<int> held_;
};

class DescriptorBudgetTest : public ::testing::Test {
protected:
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array. The folders are made here, in the parent process, and children only open them.
    void SetUp() override {
        char pattern[] = "/tmp/vorlent-budget-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_EQ(mkdir(sub().c_str(), 0755), 0);
    }
    void TearDown() override {
        // rmdir removes only empty folders, so the inner one goes first.
        rmdir(sub().c_str());
        rmdir(folder_.c_str());
    }

    const std::string& folder() const { return folder_; }
    std::string sub() const { return folder_ + "/sub"; }

private:
    std::string folder_;
};

// Opens "sub" below the parent and closes it again; whether it opened.
bool opensBelow(DescriptorBudget& budget, FakeListing& parent) {
    // The new descriptor is closed at once, so a success leaves nothing open and what the listings
    // hold is all that counts.
    const int fd = budget.openBelow(parent.held(), "sub");
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

TEST_F(DescriptorBudgetTest, ListingsNearestTheRootGiveUpFirstAndTheOneOpeningFromNever) {
    const int status = inChildWithDescriptorLimit(64, [&] {
        DescriptorBudget budget;
        std::vector<std::string> log;
        // Depth 1 twice in one shard, the older first; depth 0 in another shard.
        FakeListing older(budget, folder(), "older", 1, 5, log);
        // Made after "older" and yet expected to give up first, since depth counts before age and
        // the shards are compared with each other.
        FakeListing root(budget, folder(), "root", 0, 6, log);
        FakeListing younger(budget, folder(), "younger", 1, 5, log);
        FakeListing parent(budget, folder(), "parent", 2, 7, log);
        for (int round = 0; round < 3; ++round) {
            // Takes up whatever the previous round left free, so each of the three opens can
            // succeed only if one more listing gives up its descriptor.
            Exhaustion exhaustion;
            if (!opensBelow(budget, parent))
                return 1 + round;
        }
        if (log != std::vector<std::string>{"gave up root", "gave up older", "gave up younger"})
            return 4;
        if (root.held().descriptor(std::memory_order_relaxed) >= 0 ||
            older.held().descriptor(std::memory_order_relaxed) >= 0 ||
            younger.held().descriptor(std::memory_order_relaxed) >= 0) {
            return 5;
        }
        // Only the parent holds one now, and no other thread would let one go: no waiting.
        Exhaustion exhaustion;
        // With only the parent's own descriptor left the open has to fail, not wait and not take
        // that one. The log still having three entries confirms it.
        if (opensBelow(budget, parent))
            return 6;
        return parent.held().descriptor(std::memory_order_relaxed) >= 0 && log.size() == 3 ? 0 : 7;
    });
    if (status == 77)
        GTEST_SKIP() << "cannot lower the descriptor limit";
    EXPECT_EQ(status, 0);
}

TEST_F(DescriptorBudgetTest, ManyHoldersGiveUpFromTheRootDownAndOnlyForThoseWhoMayTakeThem) {
    // All 61 listings hold a descriptor at the same time, hence a higher limit than the 64 of the
    // other tests.
    const int status = inChildWithDescriptorLimit(256, [&] {
        DescriptorBudget budget;
        std::vector<std::string> log;
        struct Made {
            int depth;
            std::uintptr_t shard;
            int age;  // among the listings of its shard
            bool readElsewhere;
        };
        std::map<std::string, Made> made;
        std::vector<std::unique_ptr<FakeListing>> listings;
        std::vector<FakeListing*> readElsewhere;
        std::map<std::uintptr_t, int> madeInShard;
        // Depths and shards mixed, a third read by this thread after they took their
        // descriptors, a third by another thread, the rest by none.
        for (int index = 0; index < 60; ++index) {
            const std::string name = "l" + std::to_string(index);
            const int depth = (index * 7) % 5 + 1;
            const std::uintptr_t shard = static_cast<std::uintptr_t>(index % 4);
            // The age is the number of listings made in the shard before this one, so a smaller
            // age means older.
            made[name] = {depth, shard, madeInShard[shard]++, index % 3 == 1};
            listings.push_back(
                std::make_unique<FakeListing>(budget, folder(), name, depth, shard, log));
            // Listings claimed by this thread remain available to it; only those claimed by
            // another thread are out of its reach.
            if (index % 3 == 0)
                listings.back()->held().claim();
            if (index % 3 == 1)
                readElsewhere.push_back(listings.back().get());
        }
        // The join makes sure the claims are in place before the first open. They go on protecting
        // these 20 listings although the thread has ended.
        std::thread([&] {
            for (FakeListing* listing : readElsewhere)
                listing->held().claim();
        }).join();
        FakeListing parent(budget, folder(), "parent", 9, 7, log);
        parent.held().claim();
        // Of the 60 listings 20 belong to the other thread, so 40 rounds use up exactly those that
        // may give way.
        for (int round = 0; round < 40; ++round) {
            Exhaustion exhaustion;
            if (!opensBelow(budget, parent))
                return 1;
        }
        if (log.size() != 40)
            return 2;
        for (std::size_t at = 0; at < log.size(); ++at) {
            const Made& gaveUp = made.at(log[at].substr(std::string("gave up ").size()));
            if (gaveUp.readElsewhere)
                return 3;
            for (std::size_t later = at + 1; later < log.size(); ++later) {
                const Made& after = made.at(log[later].substr(std::string("gave up ").size()));
                // A later entry nearer the root means that a deeper listing gave up too early. Age
                // is compared only within one depth and one shard; between shards no order is
                // required.
                if (after.depth < gaveUp.depth)
                    return 4;
                if (after.depth == gaveUp.depth && after.shard == gaveUp.shard &&
                    after.age < gaveUp.age) {
                    return 5;
                }
            }
        }
        return 0;
    });
    if (status == 77)
        GTEST_SKIP() << "cannot lower the descriptor limit";
    EXPECT_EQ(status, 0);
}

TEST_F(DescriptorBudgetTest, AThreadWaitsForTheDescriptorOfAListingAnotherThreadReads) {
    const int status = inChildWithDescriptorLimit(64, [&] {
        DescriptorBudget budget;
        std::vector<std::string> log;
        auto other = std::make_unique<FakeListing>(budget, folder(), "other", 0, 1, log);
        FakeListing parent(budget, folder(), "parent", 1, 2, log);
        std::thread reader([&] { other->held().claim(); });
        // From here on "other" counts as read by another thread, so the open below may not take
        // its descriptor.
        reader.join();
        Exhaustion exhaustion;
        // The other thread's listing ends a while after the open began to wait.
        std::thread ending([&] {
            // The delay lets the open start waiting first. If it gave up instead of waiting, it
            // would return false and the child would answer 1.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            other.reset();
        });
        const bool opened = opensBelow(budget, parent);
        ending.join();
        if (!opened)
            return 1;
        // An empty log shows that the descriptor came from the end of the listing and not from a
        // request to give it up.
        return log.empty() ? 0 : 2;
    });
    if (status == 77)
        GTEST_SKIP() << "cannot lower the descriptor limit";
    EXPECT_EQ(status, 0);
}

TEST_F(DescriptorBudgetTest, AnOpenWaitsForADescriptorHeldOutsideTheTreeForAMoment) {
    const int status = inChildWithDescriptorLimit(64, [&] {
        DescriptorBudget budget;
        std::vector<std::string> log;
        FakeListing parent(budget, folder(), "parent", 0, 1, log);
        parent.held().claim();
        // Every other descriptor is held elsewhere in the process, as the system library holds
        // one while it reads a file of its own, and let go a while after the open began.
        std::optional<Exhaustion> outside(std::in_place);
        std::thread lettingGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            outside.reset();
        });
        const bool opened = opensBelow(budget, parent);
        lettingGo.join();
        if (!opened)
            return 1;
        // Held for good: the open fails, and so does the next one.
        Exhaustion forGood;
        if (opensBelow(budget, parent) || opensBelow(budget, parent))
            return 2;
        return log.empty() ? 0 : 3;
    });
    if (status == 77)
        GTEST_SKIP() << "cannot lower the descriptor limit";
    EXPECT_EQ(status, 0);
}

TEST_F(DescriptorBudgetTest, OfTwoThreadsWaitingForEachOtherTheFirstTakesTheSleepersDescriptor) {
    const int status = inChildWithDescriptorLimit(64, [&] {
        DescriptorBudget budget;
        std::vector<std::string> log;
        auto first = std::make_unique<FakeListing>(budget, folder(), "first", 0, 1, log);
        auto second = std::make_unique<FakeListing>(budget, folder(), "second", 0, 2, log);
        Exhaustion exhaustion;
        // Each thread reads its own listing before either opens: neither may take the other's
        // descriptor while the other is awake. The one that waits first takes the other's once
        // that one sleeps too; the other opens its folder again when the first is done.
        std::latch bothRead(2);
        const auto openThenEnd = [&](std::unique_ptr<FakeListing>& own, bool& opened) {
            // The claim is made on the thread that will open, and the latch holds both back until
            // each listing is claimed.
            own->held().claim();
            bothRead.arrive_and_wait();
            opened = opensBelow(budget, *own);
            // Ends the listing as soon as its open is done, which frees the descriptor the other
            // thread needs to reopen its folder.
            own.reset();
        };
        bool firstOpened = false;
        bool secondOpened = false;
        std::thread one([&] { openThenEnd(first, firstOpened); });
        std::thread two([&] { openThenEnd(second, secondOpened); });
        one.join();
        two.join();
        if (!firstOpened || !secondOpened)
            return 1;
        // One gave up its descriptor and opened its folder again, perhaps after a try that
        // found no descriptor yet.
        if (log.size() < 2 || (log[0] != "gave up first" && log[0] != "gave up second"))
            return 2;
        const std::string gaveUp = log[0].substr(std::string("gave up ").size());
        // The rest of the log may only be the same listing reopening. An entry of the other one
        // would mean that both had lost their descriptors.
        for (std::size_t at = 1; at < log.size(); ++at) {
            if (log[at] != "reopened " + gaveUp)
                return 3;
        }
        return 0;
    });
    if (status == 77)
        GTEST_SKIP() << "cannot lower the descriptor limit";
    EXPECT_EQ(status, 0);
}

TEST_F(DescriptorBudgetTest, AParentWithoutDescriptorOpensItsFolderAgainFirst) {
    struct Case {
        ReopenOutcome reopening;
        bool opens;
    };
    for (const Case& test : {Case{ReopenOutcome::done, true}, Case{ReopenOutcome::failed, false}}) {
        DescriptorBudget budget;
        std::vector<std::string> log;
        FakeListing parent(budget, folder(), "parent", 3, 1, log, test.reopening);
        {
            std::lock_guard lock(parent.held().shardMutex());
            // Closed directly and not through giveUpDescriptorLocked, so the log stays empty and
            // then shows only what the open causes.
            parent.held().closeLocked();
        }
        EXPECT_EQ(opensBelow(budget, parent), test.opens);
        // One entry in both cases: a reopening that failed for another reason than starvation is
        // not tried again, and the open below fails with it.
        EXPECT_EQ(log, std::vector<std::string>{"reopened parent"});
        EXPECT_EQ(parent.held().descriptor(std::memory_order_relaxed) >= 0, test.opens);
    }
}

}  // namespace
}  // namespace vorlent
