#pragma once
// A thread starter that starts the system's threads only as often as a test allows, and
// refuses the others as the system does at its limit on processes.

#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/threads/thread_starter.h"

namespace vorlent {

inline constexpr char kNoThreadMessage[] = "Resource temporarily unavailable";

class RefusingStarter final : public ThreadStarter {
public:
    // Starts that many threads, then refuses every other.
    explicit RefusingStarter(int allowed) : allowed_(allowed) {}

    // From now on: refuses the next refused ones, then starts allowed ones, then refuses.
    void allow(int allowed, int refused = 0) {
        std::lock_guard lock(mutex_);
        refused_ = refused;
        allowed_ = allowed;
    }
    int refusals() const {
        std::lock_guard lock(mutex_);
        return refusals_;
    }
    int started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }

    StartedThread start(std::function<void()> body) override {
        {
            std::lock_guard lock(mutex_);
            if (refused_ > 0 || allowed_ == 0) {
                refused_ = refused_ > 0 ? refused_ - 1 : 0;
                ++refusals_;
                return {std::jthread(),
                        std::make_error_code(std::errc::resource_unavailable_try_again)};
            }
            --allowed_;
            ++started_;
        }
        return systemThreads().start(std::move(body));
    }

private:
    mutable std::mutex mutex_;
    int refused_ = 0;
    int allowed_;
    int refusals_ = 0;
    int started_ = 0;
};

}  // namespace vorlent
