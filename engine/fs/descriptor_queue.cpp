#include "engine/fs/descriptor_queue.h"

#include <algorithm>
#include <chrono>

namespace vorlent {

namespace {

// The longest sleep before the first thread looks again without being woken: a descriptor
// may come free outside the tree (another tree's listing, another part of the program).
constexpr auto kLongestSleep = std::chrono::milliseconds(5);

bool holds(const std::vector<std::uintptr_t>& threads, std::uintptr_t thread) {
    return std::find(threads.begin(), threads.end(), thread) != threads.end();
}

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
    return !waiting_.empty() && waiting_.front() == thread;
}

bool DescriptorQueue::isAsleepLocked(std::uintptr_t thread) const {
    return holds(asleep_, thread);
}

void DescriptorQueue::fallAsleepLocked(std::uintptr_t thread) {
    asleep_.push_back(thread);
    std::lock_guard lock(mutex_);
    if (!holds(waiting_, thread))
        waiting_.push_back(thread);
    // The first may take this thread's descriptors now.
    if (waiting_.front() != thread)
        changedLocked();
}

void DescriptorQueue::waitForTurn(std::uintptr_t thread, std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kLongestSleep,
                      [&] { return waiting_.front() == thread && changes_ != seen; });
}

void DescriptorQueue::wakeUpLocked(std::uintptr_t thread) {
    asleep_.erase(std::find(asleep_.begin(), asleep_.end(), thread));
}

void DescriptorQueue::leaveLocked(std::uintptr_t thread) {
    const auto place = std::find(waiting_.begin(), waiting_.end(), thread);
    if (place == waiting_.end())
        return;
    std::lock_guard lock(mutex_);
    const bool first = place == waiting_.begin();
    waiting_.erase(place);
    if (first && !waiting_.empty())
        changedLocked();
}

void DescriptorQueue::changedLocked() {
    ++changes_;
    changed_.notify_all();
}

}  // namespace vorlent
