#pragma once
// The folders waiting to be listed in a walk on several threads: one small queue per thread,
// of a fixed length. A thread takes the newest folder of its own queue, and when that is empty
// the oldest of another's (the largest parts of the tree wait at the old end); an idle thread
// sleeps until a folder is queued or the walk is over. A thread whose queue is full walks the
// folder itself, so the queues never grow with the tree.
//
// Threads may join a walk under way, up to the most the pool was made for, each with a queue
// of its own; those past the number kept at work rest between folders, while the others take
// what they left queued.
//
// The queues take no lock: the owner puts and takes at one end, the others take at the other
// end, and only the last folder of a queue is contended for, with a compare-and-swap (the
// work-stealing queue of Chase and Lev, of a fixed length).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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

    // Queues for that many threads, and for as many more as may join up to the most.
    explicit WalkPool(std::size_t threads, std::size_t most = 0);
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
    // As take(), but none for a thread that is to rest.
    WalkTask takeAtWork(std::size_t thread) {
        return thread < atWork_.load() ? take(thread) : WalkTask{};
    }

    // The walk is over: every thread waiting in next() returns none.
    void finish();

    // The index of a thread that joins the walk, when fewer than the most have; it is at work
    // once the number at work reaches past it.
    std::optional<std::size_t> join();
    // Threads from that index on rest in next(), between folders, until the number grows
    // again or the walk is over.
    void keepAtWork(std::size_t threads);
    std::size_t atWork() const { return atWork_.load(); }
    // Folders waiting in the queues, about.
    std::size_t queued() const;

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
    void rest(std::size_t thread);

    std::vector<std::unique_ptr<Queue>> queues_;
    std::atomic<bool> finished_{false};
    // Sleeping threads wait for the wake count to change; it changes when a folder is queued
    // while some sleep, and when the walk is over.
    std::atomic<std::uint32_t> wakeCount_{0};
    std::atomic<std::uint32_t> sleepers_{0};
    std::atomic<std::uint32_t> searching_{0};  // idle threads looking into the queues
    std::atomic<std::size_t> joined_{0};       // queues in use, from the first
    std::atomic<std::size_t> atWork_{0};
    // Resting threads wait for this count to change: with the number at work, and at the end.
    std::atomic<std::uint32_t> restWake_{0};
};

}  // namespace vorlent
