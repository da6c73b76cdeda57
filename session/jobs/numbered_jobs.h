#pragma once
// Background jobs of which only the newest counts: the listing of the selected folder's files
// and the duplicate files dialog's retrieval. Each job takes a number of its own when it
// starts and is current until the next one starts or the current one is superseded. A job's
// thread calls its view through tell(), which carries a call out only while that job is
// current, and the view checks isCurrent() again when a handed-over call comes to run, so
// nothing of a superseded job reaches the controls, not even a call already on its way.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vorlent {

using JobNumber = std::uint64_t;

class NumberedJobs {
public:
    // Any thread: the next job, current from now on. No call of the job before it starts
    // once this has returned.
    JobNumber begin() {
        std::lock_guard lock(callMutex_);
        JobNumber next = current_.load() + 1;
        current_.store(next);
        return next;
    }

    // Any thread: the current job stops being current, and no new one starts. No call of it
    // starts once this has returned.
    void supersede() {
        std::lock_guard lock(callMutex_);
        current_.store(current_.load() + 1);
    }

    // Any thread: whether the job of that number is the current one.
    bool isCurrent(JobNumber job) const { return current_.load() == job; }

    // Makes one call while the job is current; false when it is not.
    template <typename Call>
    bool tell(JobNumber job, Call&& call) {
        std::lock_guard lock(callMutex_);
        if (!isCurrent(job))
            return false;
        call();
        return true;
    }

private:
    std::atomic<JobNumber> current_{0};
    // Held while a job's thread calls its view and while the current number changes.
    std::mutex callMutex_;
};

}  // namespace vorlent
