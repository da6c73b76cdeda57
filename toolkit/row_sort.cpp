#include "toolkit/row_sort.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace vorlent::toolkit {

namespace {

// Thrown by a comparison once the sort is to stop, so that a sort of a million rows ends at
// once rather than after its remaining comparisons; caught on the sorting thread.
struct SortStopped {};

}  // namespace

RowSort::RowSort(std::uint32_t count, Texts texts, Comparison compare,
                 std::function<void()> finished, ThreadStarter& threads)
    : texts_(std::move(texts)),
      compare_(std::move(compare)),
      finished_(std::move(finished)),
      order_(count) {
    std::iota(order_.begin(), order_.end(), std::uint32_t{0});
    StartedThread started = threads.start([this] { run(); });
    if (started) {
        thread_ = std::move(started.thread);
        return;
    }
    run();
}

RowSort::~RowSort() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable())
        thread_.join();
}

std::vector<std::uint32_t> RowSort::takeOrder() {
    if (thread_.joinable())
        thread_.join();
    return std::move(order_);
}

void RowSort::run() {
    try {
        std::stable_sort(order_.begin(), order_.end(),
                         [this](std::uint32_t first, std::uint32_t second) {
                             if (stop_.load(std::memory_order_relaxed))
                                 throw SortStopped{};
                             return compare_(texts_(first), texts_(second)) < 0;
                         });
    } catch (const SortStopped&) {
        return;
    }
    finished_();
}

}  // namespace vorlent::toolkit
