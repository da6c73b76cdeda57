#include "engine/walk/walk_pool.h"

#include <algorithm>
#include <thread>

namespace vorlent {

namespace {

// Rounds of looking into the other queues before an idle thread sleeps: long enough to find
// the folders a busy thread queues a moment later, short enough not to keep a core busy once
// the tree has narrowed to a chain.
constexpr int kSearchRounds = 64;

std::size_t slotOf(std::int64_t index) {
    return static_cast<std::size_t>(index) & (WalkPool::kQueueLength - 1);
}

}  // namespace

WalkPool::WalkPool(std::size_t threads, std::size_t most) : joined_(threads), atWork_(threads) {
    most = std::max(threads, most);
    queues_.reserve(most);
    for (std::size_t thread = 0; thread < most; ++thread)
        queues_.push_back(std::make_unique<Queue>());
}

WalkPool::~WalkPool() {
    for (const auto& queue : queues_) {
        while (takeOldest(*queue)) {
        }
    }
}

bool WalkPool::push(std::size_t thread, WalkTask& task) {
    Queue& queue = *queues_[thread];
    const std::int64_t bottom = queue.bottom.load(std::memory_order_relaxed);
    const std::int64_t top = queue.top.load(std::memory_order_acquire);
    if (bottom - top >= static_cast<std::int64_t>(kQueueLength))
        return false;
    queue.folders[slotOf(bottom)].store(task.folder, std::memory_order_relaxed);
    queue.listings[slotOf(bottom)].store(task.listing.release(), std::memory_order_relaxed);
    task.folder = nullptr;
    queue.bottom.store(bottom + 1);
    // A thread that stops searching first counts itself among the sleepers and then looks
    // once more, so it either finds this folder or is seen here. While some thread searches,
    // it will find the folder; none needs waking.
    if (searching_.load() == 0 && sleepers_.load() > 0) {
        wakeCount_.fetch_add(1);
        wakeCount_.notify_one();
    }
    return true;
}

WalkPool::Slot WalkPool::read(const Queue& queue, std::int64_t index) {
    return {queue.folders[slotOf(index)].load(std::memory_order_relaxed),
            queue.listings[slotOf(index)].load(std::memory_order_relaxed)};
}

WalkTask WalkPool::adopt(Slot slot) {
    return WalkTask{slot.folder, std::unique_ptr<DirectoryListing>(slot.listing)};
}

WalkTask WalkPool::takeNewest(Queue& queue) {
    const std::int64_t bottom = queue.bottom.load(std::memory_order_relaxed) - 1;
    queue.bottom.store(bottom);
    std::int64_t top = queue.top.load();
    if (top > bottom) {
        queue.bottom.store(bottom + 1, std::memory_order_relaxed);
        return {};
    }
    const Slot slot = read(queue, bottom);
    if (top == bottom) {
        // The last one: another thread may be taking it from the other end.
        const bool taken = queue.top.compare_exchange_strong(top, top + 1);
        queue.bottom.store(bottom + 1, std::memory_order_relaxed);
        return taken ? adopt(slot) : WalkTask{};
    }
    return adopt(slot);
}

WalkTask WalkPool::takeOldest(Queue& queue) {
    std::int64_t top = queue.top.load();
    const std::int64_t bottom = queue.bottom.load();
    if (top >= bottom)
        return {};
    const Slot slot = read(queue, top);
    // Lost to the owner or another thread: the task is theirs.
    if (!queue.top.compare_exchange_strong(top, top + 1))
        return {};
    return adopt(slot);
}

WalkTask WalkPool::take(std::size_t thread) {
    if (WalkTask task = takeNewest(*queues_[thread]))
        return task;
    const std::size_t threads = joined_.load();
    for (std::size_t step = 1; step < threads; ++step) {
        Queue& other = *queues_[(thread + step) % threads];
        if (other.bottom.load() - other.top.load() <= 0)
            continue;
        if (WalkTask task = takeOldest(other))
            return task;
    }
    return {};
}

WalkTask WalkPool::next(std::size_t thread) {
    // Only here, before it searches: a searching thread that rested instead of taking a
    // folder it was counted on to find would leave that folder to nobody.
    rest(thread);
    if (WalkTask task = take(thread))
        return task;
    searching_.fetch_add(1);
    for (int round = 0;; ++round) {
        if (finished_.load()) {
            searching_.fetch_sub(1);
            return {};
        }
        if (WalkTask task = take(thread)) {
            searching_.fetch_sub(1);
            return task;
        }
        if (round < kSearchRounds) {
            std::this_thread::yield();
            continue;
        }
        sleepers_.fetch_add(1);
        searching_.fetch_sub(1);
        const std::uint32_t seen = wakeCount_.load();
        WalkTask found = finished_.load() ? WalkTask{} : take(thread);
        if (!found && !finished_.load())
            wakeCount_.wait(seen);
        sleepers_.fetch_sub(1);
        if (found)
            return found;
        searching_.fetch_add(1);
        round = 0;
    }
}

void WalkPool::finish() {
    finished_.store(true);
    wakeCount_.fetch_add(1);
    wakeCount_.notify_all();
    restWake_.fetch_add(1);
    restWake_.notify_all();
}

void WalkPool::rest(std::size_t thread) {
    while (thread >= atWork_.load() && !finished_.load()) {
        const std::uint32_t seen = restWake_.load();
        if (thread < atWork_.load() || finished_.load())
            return;
        restWake_.wait(seen);
    }
}

std::optional<std::size_t> WalkPool::join() {
    const std::size_t thread = joined_.load();
    if (thread == queues_.size())
        return std::nullopt;
    joined_.store(thread + 1);
    return thread;
}

void WalkPool::keepAtWork(std::size_t threads) {
    atWork_.store(threads);
    restWake_.fetch_add(1);
    restWake_.notify_all();
}

std::size_t WalkPool::queued() const {
    std::int64_t waiting = 0;
    const std::size_t threads = joined_.load();
    for (std::size_t thread = 0; thread < threads; ++thread) {
        const Queue& queue = *queues_[thread];
        waiting += std::max<std::int64_t>(queue.bottom.load(std::memory_order_relaxed) -
                                              queue.top.load(std::memory_order_relaxed),
                                          0);
    }
    return static_cast<std::size_t>(waiting);
}

}  // namespace vorlent
