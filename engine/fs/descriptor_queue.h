#pragma once
// The threads of one listing tree that found no descriptor to take, in the order they came.
//
// Only the first of them tries again; while it waits, the others sleep until it is their turn.
// The first may make the listings of threads asleep here give up their descriptors, since a
// sleeping thread touches none of its descriptors; nobody takes the first one's. So the first
// always comes closer to its descriptor: the threads awake either let descriptors go or come
// to sleep here, where the first can take theirs.
//
// Every descriptor let go wakes the first. What is kept with every shard of holders locked
// ("everything", see descriptor_budget.h) is marked so; the queue's own mutex is taken after
// that lock, never before it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vorlent {

class DescriptorQueue {
public:
    // Marks the calling thread as wanting a descriptor while it lives, so that descriptors let
    // go meanwhile wake the threads that wait.
    class Wanting {
    public:
        explicit Wanting(DescriptorQueue& queue) : queue_(queue) { queue_.wanting_.fetch_add(1); }
        ~Wanting() { queue_.wanting_.fetch_sub(1); }
        Wanting(const Wanting&) = delete;
        Wanting& operator=(const Wanting&) = delete;

    private:
        DescriptorQueue& queue_;
    };

    // How many changes there were that may let the first thread on: taken before an attempt,
    // and waited past after it.
    std::uint64_t changes();

    // A descriptor was let go: wakes the first thread, if any thread wants one.
    void descriptorLetGo();

    // Whether the thread is first, and whether it sleeps here. Everything is locked.
    bool isFirstLocked(std::uintptr_t thread) const;
    bool isAsleepLocked(std::uintptr_t thread) const;

    // Takes the thread's place at the end unless it has one, and sleeps, with everything
    // unlocked, until the thread is first and something changed since the count of changes
    // seen (or a short while passed, in case a descriptor came free elsewhere). Everything is
    // locked again on return.
    template <typename EverythingLock>
    void sleepLocked(EverythingLock& everything, std::uintptr_t thread, std::uint64_t seen);

    // The thread leaves the queue, if it is in it; when it was first, the next one's turn
    // begins. Everything is locked.
    void leaveLocked(std::uintptr_t thread);

private:
    // Before sleeping, with everything locked.
    void fallAsleepLocked(std::uintptr_t thread);
    void waitForTurn(std::uintptr_t thread, std::uint64_t seen);
    // After sleeping, with everything locked again.
    void wakeUpLocked(std::uintptr_t thread);
    // Under the mutex.
    void changedLocked();

    std::atomic<int> wanting_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t changes_ = 0;  // under the mutex
    // Under the mutex and everything for changes; either is enough to read it.
    std::vector<std::uintptr_t> waiting_;
    std::vector<std::uintptr_t> asleep_;  // under everything
};

template <typename EverythingLock>
void DescriptorQueue::sleepLocked(EverythingLock& everything, std::uintptr_t thread,
                                  std::uint64_t seen) {
    fallAsleepLocked(thread);
    everything.unlock();
    waitForTurn(thread, seen);
    everything.lock();
    wakeUpLocked(thread);
}

}  // namespace vorlent
