#pragma once
// A gate that holds one thread until the test has seen it arrive and lets it go.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vorlent::testsupport {

// Holds one thread at arriveAndWait() until the test has seen it arrive and releases it.
class Gate {
public:
    void arriveAndWait() {
        std::unique_lock lock(mutex_);
        arrived_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    bool hasArrived() {
        std::lock_guard lock(mutex_);
        return arrived_;
    }
    // False when nothing arrives at all: the bound only keeps a failing test from hanging.
    [[nodiscard]] bool waitForArrival() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [this] { return arrived_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool arrived_ = false;
    bool released_ = false;
};

}  // namespace vorlent::testsupport
