#include "engine/walk_pool.h"

#include <thread>
#include <utility>

namespace vorlent {

namespace {

// Rounds of looking into the other queues before an idle thread sleeps: long enough to find
// the folders a busy thread queues a moment later, short enough not to keep a core busy once
// the tree has narrowed to a chain.
constexpr int kSearchRounds = 64;

}  // namespace

WalkPool::WalkPool(std::size_t threads) {
    queues_.reserve(threads);
    for (std::size_t thread = 0; thread < threads; ++thread)
        queues_.push_back(std::make_unique<Queue>());
}

bool WalkPool::push(std::size_t thread, WalkTask& task) {
    Queue& queue = *queues_[thread];
    {
        std::lock_guard lock(queue.mutex);
        const std::size_t count = queue.count.load(std::memory_order_relaxed);
        if (count == kQueueLength)
            return false;
        queue.tasks[(queue.first + count) % kQueueLength] = std::move(task);
        queue.count.store(count + 1);
    }
    // A thread that stops searching first counts itself among the sleepers and then looks
    // once more, so it either finds this folder or is seen here. While some thread searches,
    // it will find the folder; none needs waking.
    if (searching_.load() == 0 && sleepers_.load() > 0) {
        wakeCount_.fetch_add(1);
        wakeCount_.notify_one();
    }
    return true;
}

bool WalkPool::popNewest(Queue& queue, WalkTask& task) {
    std::lock_guard lock(queue.mutex);
    const std::size_t count = queue.count.load(std::memory_order_relaxed);
    if (count == 0)
        return false;
    task = std::move(queue.tasks[(queue.first + count - 1) % kQueueLength]);
    queue.count.store(count - 1);
    return true;
}

bool WalkPool::popOldest(Queue& queue, WalkTask& task) {
    std::lock_guard lock(queue.mutex);
    const std::size_t count = queue.count.load(std::memory_order_relaxed);
    if (count == 0)
        return false;
    task = std::move(queue.tasks[queue.first]);
    queue.first = (queue.first + 1) % kQueueLength;
    queue.count.store(count - 1);
    return true;
}

bool WalkPool::take(std::size_t thread, WalkTask& task) {
    if (popNewest(*queues_[thread], task))
        return true;
    const std::size_t threads = queues_.size();
    for (std::size_t step = 1; step < threads; ++step) {
        Queue& other = *queues_[(thread + step) % threads];
        // An empty queue is passed over without taking its lock.
        if (other.count.load() != 0 && popOldest(other, task))
            return true;
    }
    return false;
}

bool WalkPool::next(std::size_t thread, WalkTask& task) {
    if (take(thread, task))
        return true;
    searching_.fetch_add(1);
    for (int round = 0;; ++round) {
        if (finished_.load()) {
            searching_.fetch_sub(1);
            return false;
        }
        if (take(thread, task)) {
            searching_.fetch_sub(1);
            return true;
        }
        if (round < kSearchRounds) {
            std::this_thread::yield();
            continue;
        }
        sleepers_.fetch_add(1);
        searching_.fetch_sub(1);
        const std::uint32_t seen = wakeCount_.load();
        const bool found = !finished_.load() && take(thread, task);
        if (!found && !finished_.load())
            wakeCount_.wait(seen);
        sleepers_.fetch_sub(1);
        if (found)
            return true;
        searching_.fetch_add(1);
        round = 0;
    }
}

void WalkPool::finish() {
    finished_.store(true);
    wakeCount_.fetch_add(1);
    wakeCount_.notify_all();
}

}  // namespace vorlent
