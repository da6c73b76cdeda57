#pragma once
// The threads of one walk on several threads: the calling thread, the ones started with it,
// and those that join while it runs. The threads at work tell now and then how they spent
// their time (thread_use.h); after each span one of them, between two entries, lets
// walk_growth.h decide, and adds threads, wakes resting ones or sends added ones to rest. A
// thread that cannot be started ends the adding: the walk goes on with the threads it has.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/threads/thread_starter.h"
#include "engine/walk/thread_use.h"
#include "engine/walk/walk_growth.h"
#include "engine/walk/walk_thread.h"

namespace vorlent {

class WalkCrew {
public:
    using Parts = std::vector<std::unique_ptr<WalkThread>>;

    // Makes the parts of that many threads; more may join, up to the most.
    WalkCrew(const WalkShared& shared, ThreadStarter& starter, unsigned threads, unsigned most,
             const ThreadClocks& clocks);
    WalkCrew(const WalkCrew&) = delete;
    WalkCrew& operator=(const WalkCrew&) = delete;

    // The parts of every thread that was to walk; complete once run() has returned.
    Parts& parts() { return parts_; }

    // Runs the walk on the calling thread and the others until it is over and every thread
    // has ended.
    void run();

    // What the threads at work tell of their time.
    ThreadUseSums& sums() { return sums_; }

    // Called by the threads at work now and then, with the steady clock's reading: decides
    // when a span is over.
    void tick(std::int64_t nowNanoseconds) {
        if (nowNanoseconds >= spanEnd_.load(std::memory_order_relaxed))
            endSpan(nowNanoseconds);
    }

    // The most threads that were at work at once.
    unsigned mostAtWork() const { return mostAtWork_.load(std::memory_order_relaxed); }

private:
    // The files and folders in the running totals: what the threads have flushed of their
    // counts, each after the folder in hand.
    std::int64_t walkedSoFar() const;
    void endSpan(std::int64_t nowNanoseconds);
    // Up to that many threads in all, as long as the starter starts them.
    void addThreads(std::size_t threads);
    StartedThread start(WalkThread& part);

    const WalkShared& shared_;
    ThreadStarter& starter_;
    const ThreadClocks& clocks_;
    unsigned least_;
    unsigned most_;
    Parts parts_;
    ThreadUseSums sums_;
    // Held by the thread that ends a span, and by run() as it ends the adding. The starter is
    // so used by one thread at a time.
    std::mutex mutex_;
    std::vector<std::jthread> threads_;
    WalkGrowth growth_;
    // The threads started, the calling one included; those of the first parts.
    unsigned running_ = 0;
    std::int64_t spanStart_ = 0;
    // The files and folders the totals held as the span under way began.
    std::int64_t walkedAtSpanStart_ = 0;
    bool closed_ = false;
    bool refused_ = false;
    // The steady clock's time at which the span under way ends; never before run() has
    // started its threads, nor for a walk that cannot grow.
    std::atomic<std::int64_t> spanEnd_;
    std::atomic<unsigned> mostAtWork_{0};
};

}  // namespace vorlent
