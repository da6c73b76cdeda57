#pragma once
// The order of a long list's rows, worked out on a thread of its own, so that the window
// thread goes on answering while a million rows are sorted. The sort reads the rows where the
// list holds them: the list must change none of them until the sort has finished or has been
// stopped (the list stops it before every change).

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "engine/threads/thread_starter.h"
#include "toolkit/row_block.h"

namespace vorlent::toolkit {

class RowSort {
public:
    // A row's texts by its place in the list.
    using Texts = std::function<RowTexts(std::uint32_t row)>;
    // Negative puts the first row before the second.
    using Comparison = std::function<int(const RowTexts&, const RowTexts&)>;

    // Starts a stable sort of rows 0 to count - 1 and calls finished on the sorting thread
    // once the order is ready; finished is not called for a sort that was stopped. When no
    // thread can be started the rows are sorted before the constructor returns, and finished
    // is called there.
    RowSort(std::uint32_t count, Texts texts, Comparison compare, std::function<void()> finished,
            ThreadStarter& threads);
    // Stops the sort at its next comparison and waits for its thread.
    ~RowSort();
    RowSort(const RowSort&) = delete;
    RowSort& operator=(const RowSort&) = delete;

    // Once finished was called: the rows in their new order, each by its former place.
    std::vector<std::uint32_t> takeOrder();

private:
    void run();

    Texts texts_;
    Comparison compare_;
    std::function<void()> finished_;
    std::vector<std::uint32_t> order_;
    std::atomic<bool> stop_{false};
    std::jthread thread_;
};

}  // namespace vorlent::toolkit
