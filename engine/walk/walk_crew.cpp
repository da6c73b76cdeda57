#include "engine/walk/walk_crew.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "engine/capped_sum.h"
#include "engine/walk/walk_pool.h"

namespace vorlent {

namespace {

std::int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

WalkCrew::WalkCrew(const WalkShared& shared, ThreadStarter& starter, unsigned threads,
                   unsigned most, const ThreadClocks& clocks)
    : shared_(shared),
      starter_(starter),
      clocks_(clocks),
      least_(std::max(threads, 1u)),
      most_(std::max(most, least_)),
      growth_(least_, most_),
      spanEnd_(std::numeric_limits<std::int64_t>::max()) {
    parts_.reserve(most_);
    for (unsigned thread = 0; thread < least_; ++thread)
        parts_.push_back(std::make_unique<WalkThread>(shared_, thread, clocks_));
}

StartedThread WalkCrew::start(WalkThread& part) {
    // The thread holds only a reference: parts_ owns the part, and run() joins the threads before
    // it returns.
    return starter_.start([&part] { part.run(); });
}

void WalkCrew::run() {
    // A thread that cannot be started ends the starting: the threads started so far take
    // every folder, as the queues of the others stay empty.
    unsigned started = 1;
    for (unsigned thread = 1; thread < least_; ++thread) {
        StartedThread helper = start(*parts_[thread]);
        if (!helper) {
            refused_ = true;
            break;
        }
        threads_.push_back(std::move(helper.thread));
        ++started;
    }
    running_ = started;
    mostAtWork_.store(started, std::memory_order_relaxed);
    if (most_ > least_ && !refused_) {
        std::lock_guard lock(mutex_);
        spanStart_ = steadyNanoseconds();
        walkedAtSpanStart_ = walkedSoFar();
        spanEnd_.store(spanStart_ + kSpanNanoseconds, std::memory_order_relaxed);
    }
    parts_.front()->run();
    std::vector<std::jthread> ending;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        spanEnd_.store(std::numeric_limits<std::int64_t>::max(), std::memory_order_relaxed);
        ending = std::move(threads_);
    }
    // The jthreads join as they go.
}

std::int64_t WalkCrew::walkedSoFar() const {
    return cappedSum(shared_.totals.TotalFiles.get(), shared_.totals.TotalFolders.get());
}

void WalkCrew::endSpan(std::int64_t nowNanoseconds) {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || closed_ || nowNanoseconds < spanEnd_.load(std::memory_order_relaxed))
        return;
    spanEnd_.store(nowNanoseconds + kSpanNanoseconds, std::memory_order_relaxed);
    WalkPool& pool = shared_.pool;
    const std::size_t atWork = std::min(pool.atWork(), parts_.size());
    GrowthSpan span;
    span.possibleNanoseconds = (nowNanoseconds - spanStart_) * static_cast<std::int64_t>(atWork);
    span.workNanoseconds = sums_.workNanoseconds.exchange(0, std::memory_order_relaxed);
    span.cpuNanoseconds = sums_.cpuNanoseconds.exchange(0, std::memory_order_relaxed);
    span.blockingSwitches = sums_.blockingSwitches.exchange(0, std::memory_order_relaxed);
    span.preemptions = sums_.preemptions.exchange(0, std::memory_order_relaxed);
    span.wallNanoseconds = nowNanoseconds - spanStart_;
    const std::int64_t walked = walkedSoFar();
    span.entries = std::max<std::int64_t>(0, walked - walkedAtSpanStart_);
    walkedAtSpanStart_ = walked;
    spanStart_ = nowNanoseconds;
    // After a stop every thread ends with the entry in hand; none is to start.
    if (shared_.shutdownRequested.load(std::memory_order_relaxed))
        return;
    std::size_t next = growth_.next(static_cast<unsigned>(atWork), span, pool.queued());
    if (next > parts_.size())
        addThreads(next);
    next = std::min<std::size_t>(next, running_);
    if (next != atWork)
        pool.keepAtWork(next);
    if (next > mostAtWork_.load(std::memory_order_relaxed))
        mostAtWork_.store(static_cast<unsigned>(next), std::memory_order_relaxed);
}

void WalkCrew::addThreads(std::size_t threads) {
    while (!refused_ && parts_.size() < threads) {
        const std::optional<std::size_t> index = shared_.pool.join();
        if (!index)
            return;
        // The part is stored before its thread starts, under the index of the queue it just
        // joined.
        parts_.push_back(std::make_unique<WalkThread>(shared_, *index, clocks_));
        StartedThread added = start(*parts_.back());
        if (!added) {
            // Its queue stays empty; the part is joined with the others, holding nothing.
            refused_ = true;
            return;
        }
        threads_.push_back(std::move(added.thread));
        ++running_;
    }
}

}  // namespace vorlent
