#pragma once
// The folders waiting to be listed in a walk on several threads: one small queue per thread,
// of a fixed length. A thread takes the newest folder of its own queue, and when that is empty
// the oldest of another's (the largest parts of the tree wait at the old end); an idle thread
// sleeps until a folder is queued or the walk is over. A thread whose queue is full walks the
// folder itself, so the queues never grow with the tree.
//
// The queues take no lock: the owner puts and takes at one end, the others take at the other
// end, and only the last folder of a queue is contended for, with a compare-and-swap (the
// work-stealing queue of Chase and Lev, of a fixed length).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/fs/file_system.h"
#include "engine/walk/walk_order.h"

namespace vorlent {

// A folder to list, with its listing open.
struct WalkTask {
    WalkedFolder* folder = nullptr;
    std::unique_ptr<DirectoryListing> listing;

    explicit operator bool() const { return folder != nullptr; }
};

class WalkPool {
public:
    static constexpr std::size_t kQueueLength = 32;

    explicit WalkPool(std::size_t threads);
    // Closes the listings of folders still queued (none once a walk has ended).
    ~WalkPool();
    WalkPool(const WalkPool&) = delete;
    WalkPool& operator=(const WalkPool&) = delete;

    // Queues a folder for any thread; false, with the task left as it was, when the thread's
    // queue is full. Only the thread itself queues in its queue.
    bool push(std::size_t thread, WalkTask& task);

    // The next folder for that thread: its own newest, another's oldest, or, after a wait, one
    // queued meanwhile. None once the walk is over.
    WalkTask next(std::size_t thread);

    // Without waiting: the thread's own newest folder, else another's oldest, else none.
    WalkTask take(std::size_t thread);

    // The walk is over: every thread waiting in next() returns none.
    void finish();

private:
    static_assert((kQueueLength & (kQueueLength - 1)) == 0);

    struct alignas(64) Queue {
        // Folders from top (the oldest) to bottom, exclusive; both only grow, but for the
        // owner's taking back at the bottom.
        std::atomic<std::int64_t> top{0};
        std::atomic<std::int64_t> bottom{0};
        // A task in two halves; a thread reads both before it claims the task.
        std::array<std::atomic<WalkedFolder*>, kQueueLength> folders{};
        std::array<std::atomic<DirectoryListing*>, kQueueLength> listings{};
    };

    // The task at that place, read before it is claimed: the listing is owned only once the
    // claim succeeded.
    struct Slot {
        WalkedFolder* folder;
        DirectoryListing* listing;
    };
    static Slot read(const Queue& queue, std::int64_t index);
    static WalkTask adopt(Slot slot);
    static WalkTask takeNewest(Queue& queue);
    static WalkTask takeOldest(Queue& queue);

    std::vector<std::unique_ptr<Queue>> queues_;
    std::atomic<bool> finished_{false};
    // Sleeping threads wait for the wake count to change; it changes when a folder is queued
    // while some sleep, and when the walk is over.
    std::atomic<std::uint32_t> wakeCount_{0};
    std::atomic<std::uint32_t> sleepers_{0};
    std::atomic<std::uint32_t> searching_{0};  // idle threads looking into the queues
};

}  // namespace vorlent
