#pragma once
// What a thread of a walk does with its time, as the thread itself measures it: the wall time
// it is at work (not waiting for a folder to list), the part of that on a core, and how often
// it left its core of its own accord (to wait for the disk, the network or a lock) or was
// taken off it (for another thread, on a busy machine). The kernel tells these of the calling
// thread only, and without a descriptor, which a walk at its descriptor limit has none of to
// spare: so each thread reads its own now and then and adds what passed since to the sums of
// the span under way.

#include <atomic>
#include <cstdint>

namespace vorlent {

// A reading of the calling thread's clocks and counts.
struct ThreadTimes {
    std::int64_t wallNanoseconds = 0;  // the steady clock
    std::int64_t cpuNanoseconds = 0;   // the thread's time on a core
    std::int64_t blockingSwitches = 0;
    std::int64_t preemptions = 0;
};

// Reads them. Tests hand in their own.
class ThreadClocks {
public:
    virtual ~ThreadClocks() = default;
    virtual ThreadTimes now() const = 0;
};

// The kernel's clocks and counts of the calling thread.
const ThreadClocks& kernelThreadClocks();

// What the threads of a walk told of one span, summed over them.
struct ThreadUseSums {
    std::atomic<std::int64_t> workNanoseconds{0};
    std::atomic<std::int64_t> cpuNanoseconds{0};
    std::atomic<std::int64_t> blockingSwitches{0};
    std::atomic<std::int64_t> preemptions{0};
};

// One thread's side: what it read last, and how much it has to tell.
class ThreadUse {
public:
    // Threads tell what passed at most this often, so that the clocks cost next to nothing.
    static constexpr std::int64_t kTellNanoseconds = 1'000'000;

    explicit ThreadUse(const ThreadClocks& clocks) : clocks_(clocks) {}

    // The thread is at work from now on.
    void workBegins() { last_ = clocks_.now(); }
    // The thread is at work; it tells what passed when the time has come. The wall time is
    // the caller's reading of the steady clock.
    void maybeTell(std::int64_t wallNanoseconds, ThreadUseSums& sums) {
        if (wallNanoseconds - last_.wallNanoseconds >= kTellNanoseconds)
            tell(sums);
    }
    // The thread stops working, to wait for a folder: what passed is told now, and the wait
    // is none of it.
    void workEnds(ThreadUseSums& sums) { tell(sums); }

private:
    void tell(ThreadUseSums& sums);

    const ThreadClocks& clocks_;
    ThreadTimes last_;
};

}  // namespace vorlent
