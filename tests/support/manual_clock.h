#pragma once
// A steady clock that a test sets and moves by hand; any thread may read it while the test
// moves it.

#include <atomic>
#include <chrono>
#include <cstdint>

#include "session/scan/clock.h"

namespace vorlent::testsupport {

class ManualClock final : public Clock {
public:
    // The clock starts at that moment after the steady clock's epoch.
    explicit ManualClock(std::chrono::nanoseconds start = std::chrono::nanoseconds(0))
        : nanoseconds_(start.count()) {}

    std::chrono::steady_clock::time_point now() const override {
        return std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::nanoseconds(nanoseconds_.load())));
    }

    void set(std::chrono::nanoseconds sinceEpoch) { nanoseconds_ = sinceEpoch.count(); }
    void advance(std::chrono::nanoseconds step) { nanoseconds_ += step.count(); }

    // A moment given as a time of day, for cases about midnight: the steady clock simply
    // runs on past it.
    static std::chrono::seconds timeOfDay(int hours, int minutes, int seconds) {
        return std::chrono::hours(hours) + std::chrono::minutes(minutes) +
               std::chrono::seconds(seconds);
    }

private:
    std::atomic<std::int64_t> nanoseconds_;
};

}  // namespace vorlent::testsupport
