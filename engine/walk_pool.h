#pragma once
// The folders waiting to be listed in a walk on several threads: one small queue per thread,
// of a fixed length. A thread takes the newest folder of its own queue, and when that is empty
// the oldest of another's (the largest parts of the tree wait at the old end); an idle thread
// sleeps until a folder is queued or the walk is over. A thread whose queue is full walks the
// folder itself, so the queues never grow with the tree.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/file_system.h"
#include "engine/walk_order.h"

namespace vorlent {

// A folder to list, with its listing already open.
struct WalkTask {
    WalkedFolder* folder = nullptr;
    std::unique_ptr<DirectoryListing> listing;
};

class WalkPool {
public:
    static constexpr std::size_t kQueueLength = 32;

    explicit WalkPool(std::size_t threads);
    WalkPool(const WalkPool&) = delete;
    WalkPool& operator=(const WalkPool&) = delete;

    // Queues a folder for any thread; false (and the task left as it was) when the thread's
    // queue is full.
    bool push(std::size_t thread, WalkTask& task);

    // The next folder for that thread: its own newest, another's oldest, or, after a wait, one
    // queued meanwhile. False once the walk is over.
    bool next(std::size_t thread, WalkTask& task);

    // Without waiting: the thread's own newest folder, else another's oldest.
    bool take(std::size_t thread, WalkTask& task);

    // The walk is over: every thread waiting in next() returns false.
    void finish();

private:
    struct alignas(64) Queue {
        std::mutex mutex;
        std::array<WalkTask, kQueueLength> tasks;
        std::size_t first = 0;  // index of the oldest
        // Changed under the mutex; read without it to pass over an empty queue.
        std::atomic<std::size_t> count{0};
    };

    bool popNewest(Queue& queue, WalkTask& task);
    bool popOldest(Queue& queue, WalkTask& task);

    std::vector<std::unique_ptr<Queue>> queues_;
    std::atomic<bool> finished_{false};
    // Sleeping threads wait for the wake count to change; it changes when a folder is queued
    // while some sleep, and when the walk is over.
    std::atomic<std::uint32_t> wakeCount_{0};
    std::atomic<std::uint32_t> sleepers_{0};
    std::atomic<std::uint32_t> searching_{0};  // idle threads looking into the queues
};

}  // namespace vorlent
