/*
 * Reads the calling thread's clocks and switch counts from the kernel, and adds the difference
 * between two successive readings to sums that several threads share. Each reading becomes the
 * base of the next, so workBegins() has to set the first base before anything is told.
 */
#include "engine/walk/thread_use.h"

#include <sys/resource.h>
#include <time.h>

namespace vorlent {

namespace {

std::int64_t nanosecondsOf(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

class KernelThreadClocks final : public ThreadClocks {
public:
    ThreadTimes now() const override {
        ThreadTimes times;
        timespec time{};
        if (clock_gettime(CLOCK_MONOTONIC, &time) == 0)
            times.wallNanoseconds = nanosecondsOf(time);
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time) == 0)
            times.cpuNanoseconds = nanosecondsOf(time);
        rusage usage{};
        if (getrusage(RUSAGE_THREAD, &usage) == 0) {
            times.blockingSwitches = usage.ru_nvcsw;
            times.preemptions = usage.ru_nivcsw;
        }
        return times;
    }
};

}  // namespace

const ThreadClocks& kernelThreadClocks() {
    static const KernelThreadClocks clocks;
    return clocks;
}

void ThreadUse::tell(ThreadUseSums& sums) {
    const ThreadTimes now = clocks_.now();
    // A clock that reads less than before (a test's, or a failed reading) tells nothing.
    auto passed = [](std::int64_t later, std::int64_t earlier) {
        return later > earlier ? later - earlier : 0;
    };
    // Relaxed order is enough, as the sums are plain counters that publish no other data; the
    // atomic add keeps threads from losing each other's amounts.
    sums.workNanoseconds.fetch_add(passed(now.wallNanoseconds, last_.wallNanoseconds),
                                   std::memory_order_relaxed);
    sums.cpuNanoseconds.fetch_add(passed(now.cpuNanoseconds, last_.cpuNanoseconds),
                                  std::memory_order_relaxed);
    sums.blockingSwitches.fetch_add(passed(now.blockingSwitches, last_.blockingSwitches),
                                    std::memory_order_relaxed);
    sums.preemptions.fetch_add(passed(now.preemptions, last_.preemptions),
                               std::memory_order_relaxed);
    // After a base of 5 ms a reading of 7 ms tells 2 ms, and the next telling counts from 7 ms.
    last_ = now;
}

}  // namespace vorlent
