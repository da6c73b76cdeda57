#include "engine/fs/budget/descriptor_queue.h"

#include <algorithm>
#include <chrono>

namespace vorlent {

namespace {

// The longest sleep of the first thread before it looks again without being woken: a
// descriptor may come free outside the tree (another tree's listing, another part of the
// program).
constexpr auto kLongestSleep = std::chrono::milliseconds(5);

}  // namespace

std::uint64_t DescriptorQueue::changes() {
    std::lock_guard lock(mutex_);
    return changes_;
}

void DescriptorQueue::descriptorLetGo() {
    if (wanting_.load() == 0)
        return;
    std::lock_guard lock(mutex_);
    changedLocked();
}

bool DescriptorQueue::isFirstLocked(std::uintptr_t thread) const {
    return !waiting_.empty() && waiting_.front()->thread() == thread;
}

bool DescriptorQueue::isAsleepLocked(std::uintptr_t thread) const {
    return std::find(asleep_.begin(), asleep_.end(), thread) != asleep_.end();
}

void DescriptorQueue::fallAsleepLocked(Waiter& waiter) {
    asleep_.push_back(waiter.thread());
    std::lock_guard lock(mutex_);
    if (std::find(waiting_.begin(), waiting_.end(), &waiter) == waiting_.end())
        waiting_.push_back(&waiter);
    // The first may take this thread's descriptors now.
    if (waiting_.front() != &waiter)
        changedLocked();
}

void DescriptorQueue::waitForTurn(Waiter& waiter, std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    // Only the first is ever woken, so the others wait for nothing but their turn.
    waiter.woken_.wait(lock, [&] { return waiting_.front() == &waiter; });
    waiter.woken_.wait_for(lock, kLongestSleep, [&] { return changes_ != seen; });
}

void DescriptorQueue::wakeUpLocked(const Waiter& waiter) {
    asleep_.erase(std::find(asleep_.begin(), asleep_.end(), waiter.thread()));
}

void DescriptorQueue::leaveLocked(Waiter& waiter) {
    const auto place = std::find(waiting_.begin(), waiting_.end(), &waiter);
    if (place == waiting_.end())
        return;
    std::lock_guard lock(mutex_);
    const bool first = place == waiting_.begin();
    waiting_.erase(place);
    if (first)
        changedLocked();
}

void DescriptorQueue::changedLocked() {
    ++changes_;
    if (!waiting_.empty())
        waiting_.front()->woken_.notify_one();
}

}  // namespace vorlent
