#pragma once
// The threads of one listing tree that found no descriptor to take, in the order they came.
//
// Only the first of them tries again; the others sleep until it is their turn. The first may
// make the listings of threads asleep here give up their descriptors, since a sleeping thread
// touches none of its descriptors; nobody takes the first one's. So the first always comes
// closer to its descriptor: the threads awake either let descriptors go or come to sleep here,
// where the first can take theirs.
//
// Only the first is woken: by every descriptor let go, by a thread that comes to sleep here
// behind it, and when the one before it leaves. What is kept with every shard of holders locked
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
    // A thread that wants a descriptor, from its first try to its last: while one lives, a
    // descriptor let go wakes the first of the queue. It takes a place in the queue when it
    // first sleeps; leaveLocked() gives the place up.
    class Waiter {
    public:
        explicit Waiter(DescriptorQueue& queue, std::uintptr_t thread)
            : queue_(queue), thread_(thread) {
            queue_.wanting_.fetch_add(1);
        }
        ~Waiter() { queue_.wanting_.fetch_sub(1); }
        Waiter(const Waiter&) = delete;
        Waiter& operator=(const Waiter&) = delete;

        std::uintptr_t thread() const { return thread_; }

    private:
        friend class DescriptorQueue;
        DescriptorQueue& queue_;
        const std::uintptr_t thread_;
        std::condition_variable woken_;
    };

    // How many changes there were that may let the first thread on: taken before an attempt,
    // and waited past after it.
    std::uint64_t changes();

    // A descriptor was let go: wakes the first thread, if any thread wants one.
    void descriptorLetGo();

    // Whether the thread is first, and whether it sleeps here. Everything is locked.
    bool isFirstLocked(std::uintptr_t thread) const;
    bool isAsleepLocked(std::uintptr_t thread) const;

    // Takes the waiter's place at the end unless it has one, and sleeps, with everything
    // unlocked, until it is first and something changed since the count of changes seen (or a
    // short while passed, in case a descriptor came free elsewhere). Everything is locked again
    // on return.
    template <typename EverythingLock>
    void sleepLocked(EverythingLock& everything, Waiter& waiter, std::uint64_t seen);

    // The waiter leaves the queue, if it is in it; when it was first, the next one's turn
    // begins. Everything is locked.
    void leaveLocked(Waiter& waiter);

private:
    // Before sleeping, with everything locked.
    void fallAsleepLocked(Waiter& waiter);
    void waitForTurn(Waiter& waiter, std::uint64_t seen);
    // After sleeping, with everything locked again.
    void wakeUpLocked(const Waiter& waiter);
    // Under the mutex.
    void changedLocked();

    std::atomic<int> wanting_{0};
    std::mutex mutex_;
    std::uint64_t changes_ = 0;  // under the mutex
    // Under the mutex and everything for changes; either is enough to read it.
    std::vector<Waiter*> waiting_;
    std::vector<std::uintptr_t> asleep_;  // under everything
};

template <typename EverythingLock>
void DescriptorQueue::sleepLocked(EverythingLock& everything, Waiter& waiter, std::uint64_t seen) {
    fallAsleepLocked(waiter);
    everything.unlock();
    waitForTurn(waiter, seen);
    everything.lock();
    wakeUpLocked(waiter);
}

}  // namespace vorlent
